"""The first frame QUELT sends on each terminal type in each locale: the main
menu's background of ▓ must come as the terminal can show it (UTF-8, the
CP437 byte itself, or the alternate character set's checkerboard) and in no
other form. The program runs on a pseudo-terminal; the bytes it sends are
read by this script and the terminal's own strings come from terminfo."""
import os
import re
import subprocess
import sys

from harness import make_tempdir, remove_tree
from locales import make_latin1_locale
from pty_session import PtySession

TERMS = ["xterm-256color", "tmux-256color", "screen-256color", "linux", "vt100", "pcansi-25"]
UTF8_SHADE = "\u2593".encode()


def first_frame(binary, term, locale_env, cwd):
    """Everything the program sends until the main menu is drawn and it
    waits for a key. This terminal answers nothing: where the program asks
    whether it repeats characters, the background waits a while for the
    answers, and follows."""
    with PtySession([binary], cwd, dict(locale_env, TERM=term)) as session:
        session.read_until(b"Main Menu")
        return session.read_for(2.0)


def capability(term, name):
    """A terminfo string of the terminal type, as tput gives it."""
    out = subprocess.run(["tput", "-T", term, name], capture_output=True)
    return out.stdout if out.returncode == 0 else b""


def acs_strings(term):
    smacs, rmacs, acsc = (capability(term, n) for n in ("smacs", "rmacs", "acsc"))
    pairs = {acsc[i]: acsc[i + 1] for i in range(0, len(acsc) - 1, 2)}
    return smacs, rmacs, pairs.get(ord("a"), ord("a"))


CSI = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*[@-~])")
UTF8_CHAR = re.compile(rb"[\xc2-\xdf][\x80-\xbf]|[\xe0-\xef][\x80-\xbf]{2}|[\xf0-\xf4][\x80-\xbf]{3}")


def expand_repeats(data):
    """The bytes with each REP (CSI n b, which some entries have) written out
    as the n copies of the character before it that it stands for."""
    out = bytearray()
    last = b""
    i = 0
    while i < len(data):
        m = CSI.match(data, i) if data[i] == 0x1B else None
        if m:
            if m.group(2) == b"b":
                out += last * int(m.group(1) or b"1")
            else:
                out += m.group(0)
            i = m.end()
            continue
        u = UTF8_CHAR.match(data, i)
        unit = u.group(0) if u else data[i:i + 1]
        if data[i] >= 0x20 and data[i] != 0x7F:
            last = unit
        out += unit
        i += len(unit)
    return bytes(out)


def alternate_characters(data, smacs, rmacs):
    """The bytes shown while the alternate character set is on. The switch
    is the entry's smacs and rmacs, or, for an entry whose smacs is an SGR
    code, that code among the parameters of any SGR."""
    sgr_on = re.fullmatch(rb"\x1b\[(\d+)m", smacs)
    sgr_off = re.fullmatch(rb"\x1b\[(\d+)m", rmacs)
    shown = bytearray()
    on = False
    i = 0
    while i < len(data):
        if smacs and data.startswith(smacs, i):
            on, i = True, i + len(smacs)
            continue
        if rmacs and data.startswith(rmacs, i):
            on, i = False, i + len(rmacs)
            continue
        b = data[i]
        if b == 0x1B:
            m = CSI.match(data, i)
            if m:
                if m.group(2) == b"m" and sgr_on:
                    for p in m.group(1).split(b";"):
                        if p in (b"", b"0") or (sgr_off and p == sgr_off.group(1)):
                            on = False
                        elif p == sgr_on.group(1):
                            on = True
                i = m.end()
            elif i + 1 < len(data) and data[i + 1] in b"()*+":
                i += 3
            else:
                i += 2
            continue
        if b >= 0x20 and on:
            shown.append(b)
        i += 1
    return bytes(shown)


def expected_mode(term, locale):
    if term == "pcansi-25":
        return "cp437"  # a PC terminal type shows CP437 whatever the locale
    if locale == "C.UTF-8":
        return "utf8"
    if locale == "C":
        return "acs" if term == "vt100" else "utf8"  # the C locale leaves terminal emulators as UTF-8
    return "acs"


def check(term, locale, data):
    data = expand_repeats(data)
    smacs, rmacs, acs_shade = acs_strings(term)
    alternate = alternate_characters(data, smacs, rmacs)
    mode = expected_mode(term, locale)
    where = "%s in %s (%s)" % (term, locale, mode)
    if mode == "utf8":
        text = data.decode("utf-8")  # nothing but UTF-8: no CP437 or Latin-1 byte of its own
        assert text.count("\u2593") >= 1000, where
        assert alternate.count(bytes([acs_shade])) == 0, where
    elif mode == "cp437":
        assert data.count(b"\xb2") >= 1000, where
        assert UTF8_SHADE not in data, where
        assert alternate.count(bytes([acs_shade])) == 0, where
    else:
        assert alternate.count(bytes([acs_shade])) >= 1000, (where, alternate[:200])
        assert UTF8_SHADE not in data, where
        assert b"\xb2" not in data, where
        assert all(b < 0x80 for b in data), where  # the menu's letters are all ASCII


def main(bin_dir):
    binary = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    skipped = []
    try:
        latin1_env, reason = make_latin1_locale(work)
        locales = [("C.UTF-8", {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}), ("C", {"LANG": "C", "LC_ALL": "C"})]
        if latin1_env:
            locales.append(("Latin-1", latin1_env))
        else:
            skipped.append("Latin-1 locale skipped: " + reason)
        for locale, env in locales:
            for term in TERMS:
                check(term, locale, first_frame(binary, term, env, work))
        # The override wins over the terminal type and the locale.
        data = expand_repeats(first_frame(binary, "xterm-256color", {"LC_ALL": "C.UTF-8", "QUELT_CHARSET": "cp437"}, work))
        assert data.count(b"\xb2") >= 1000 and UTF8_SHADE not in data
        data = expand_repeats(first_frame(binary, "pcansi-25", {"LC_ALL": "C.UTF-8", "QUELT_CHARSET": "utf8"}, work))
        assert data.decode("utf-8").count("\u2593") >= 1000
        return "ok" + "".join("; " + s for s in skipped)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
