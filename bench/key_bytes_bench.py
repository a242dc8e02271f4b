#!/usr/bin/env python3
"""The bytes one key costs, per terminal type, QUELT beside dialog in the same
run (not a test: it prints figures).

  python3 bench/key_bytes_bench.py [BIN_DIR]

- highlight move: one Down in the main menu (dialog: in its menu of the same
  four entries); beside QUELT's figure the characters of the cells it
  changes, the part of the floor no terminal type can go below (the rest
  is cursor addresses and colour codes);
- typed character: the second and third of three characters typed into the
  first field of the Configuration Screen (dialog: into an --inputbox).
80 x 25 pseudo-terminal, LANG=C.UTF-8; the question whether the terminal
repeats is answered as xterm answers it.

Then each colour type and each monochrome type (monochrome ones in UTF-8,
and vt100 and vt220 also in the C locale, one byte a character): the
highlight move beside its floor, the fewest bytes its changed cells need on
that terminal: their text, a run of one cell sent once and repeated where
the terminal said it repeats (or blanks to the row's end erased where it
erases in the current colours), the cheapest cursor move to each run
(address, home, move right, or the cells between sent again), and at each
change of look the shortest code that makes it from the terminal's own
codes (colours by number, attributes that have no code of their own to end
them go off with the reset, the alternate character set switched where
line drawing starts and ends); and the typed characters."""
import curses
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from ansi_screen import DEC_GRAPHICS, AnsiScreen, Cell  # noqa: E402
from link_bench import DIALOG_MENU, TERMS  # noqa: E402
from terminal_bench import CURSOR_QUESTION, XTERM_ANSWER, read_until_quiet, start, stop  # noqa: E402

CODE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|[\x00-\x1f]")


def down_key(term):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        curses.setupterm(term, devnull)
    finally:
        os.close(devnull)
    return curses.tigetstr("kcud1")


def bytes_after(argv, cwd, term, keys, lang="C.UTF-8"):
    """What the program sends after each key, typed one at a time once the
    screen before it is quiet; and all it sent before the first key."""
    pid, fd = start(argv, term, cwd, lang)
    try:
        first, _ = read_until_quiet(fd, 1.6)
        if CURSOR_QUESTION in first:
            os.write(fd, XTERM_ANSWER)
            first += read_until_quiet(fd, 1.5)[0]
        sent = []
        for key in keys:
            os.write(fd, key)
            sent.append(read_until_quiet(fd, 0.4)[0])
        return sent, first
    finally:
        stop(pid, fd)


# type, locale, whether it shows UTF-8 (ansi-mono, a PC type, shows CP437 bytes
# in any locale; ansi-mono-norep, the entry it is drawn with, is no PC type
# by its name and shows UTF-8 when asked for itself)
MONO_TERMS = [("vt100", "C.UTF-8", True), ("vt100", "C", False), ("vt220", "C.UTF-8", True), ("vt220", "C", False),
              ("ansi-mono", "C.UTF-8", False), ("ansi-mono-norep", "C.UTF-8", True)]
ATTRIBUTES = ("bright", "reverse", "underline", "blink")
# Colour types that show CP437 bytes, in any locale (PC types).
SINGLE_BYTE_TERMS = ("pcansi-25",)


# The terminfo strings the floor is made of, read in a process of their own
# for each type: curses reads one terminal type a process.
CAPS = ("cup", "cuf", "home", "bold", "rev", "smul", "rmul", "blink", "smso", "rmso", "smacs", "rmacs", "kcud1",
        "setaf", "setab", "rep", "el")
READ_CAPS = ("import curses, json, os, sys; curses.setupterm(sys.argv[1], os.open(os.devnull, os.O_WRONLY)); "
             "print(json.dumps({'strings': {c: (curses.tigetstr(c) or b'').decode('latin-1') for c in sys.argv[2:]},"
             " 'colours': max(curses.tigetnum('colors'), 0), 'bce': curses.tigetflag('bce') > 0}))")


class TerminalCodes:
    """The codes of a terminal type that the floor is made of, padding left
    out (none of these types is padded: they have xon)."""

    def __init__(self, term, terminfo_dirs=None):
        env = dict(os.environ, TERMINFO_DIRS=terminfo_dirs) if terminfo_dirs else os.environ
        out = subprocess.run([sys.executable, "-c", READ_CAPS, term, *CAPS], capture_output=True, text=True,
                             check=True, env=env)
        read = json.loads(out.stdout)
        self.caps = {name: code.encode("latin-1") for name, code in read["strings"].items()}
        self.colours, self.bce = read["colours"], read["bce"]
        down_key(term)  # curses.tparm wants a terminal set up, whichever
        self.home = self.unpadded("home")
        self.down = self.caps["kcud1"]
        # With 16 colours and more, bright is a colour of its own; with
        # fewer it is bold, which only the reset ends.
        self.attributes = tuple(a for a in ATTRIBUTES if not (a == "bright" and self.colours >= 16))
        on = {"bright": "bold", "reverse": "rev", "underline": "smul", "blink": "blink"}
        self.on = {a: self.param(self.unpadded(c)) for a, c in on.items()}
        # Only a code that ends its attribute alone, not a reset.
        rmso = self.unpadded("rmso") if self.unpadded("smso") == self.unpadded("rev") else b""
        self.off = {"reverse": self.own_end(rmso), "underline": self.own_end(self.unpadded("rmul"))}
        self.set_on, self.set_off = self.unpadded("smacs"), self.unpadded("rmacs")

    def unpadded(self, name, *params):
        code = self.caps[name]
        return re.sub(rb"\$<[0-9.*/]*>", b"", curses.tparm(code, *params) if params and code else code)

    @staticmethod
    def param(code):
        m = re.fullmatch(rb"\x1b\[([0-9;]*)m", code)
        return m.group(1).decode() if m else None

    def own_end(self, code):
        p = self.param(code)
        return None if p is None or any(x.strip("0") == "" for x in p.split(";")) else p

    def address(self, row, col):
        code = self.unpadded("cup", row, col)
        return self.home if (row, col) == (0, 0) and self.home and len(self.home) < len(code) else code

    def look(self, cell):
        """What a cell's look is made of on this type: its attributes, and
        its colours where the type has colours (bright in the foreground's
        number with 16 and more)."""
        seen = {a: getattr(cell, a) for a in self.attributes}
        if self.colours:
            seen["fg"] = cell.fg + (8 if self.colours >= 16 and cell.bright else 0)
            seen["bg"] = cell.bg
        return seen

    def colour(self, which, number):
        return self.param(self.unpadded("setaf" if which == "fg" else "setab", number))

    def change(self, was, want, set_was, set_want):
        """The bytes of the shortest code from one look to another."""
        params = []
        if any(was[a] and not want[a] and self.off.get(a) is None for a in self.attributes):
            # The reset: no attribute, and the terminal's own colours, which
            # may be any (a light terminal's are dark on light): the cells'
            # colours are set again.
            params = ["0"] + [self.on[a] for a in self.attributes if want[a]]
            was = dict(was, fg=None, bg=None)
        else:
            params = [self.off[a] if was[a] else self.on[a] for a in self.attributes if was[a] != want[a]]
        params += [self.colour(c, want[c]) for c in ("fg", "bg") if c in want and want[c] != was[c]]
        size = 0
        if set_want != set_was:
            switch = self.set_on if set_want else self.set_off
            if params and self.param(switch):
                params.append(self.param(switch))
            else:
                size += len(switch)
        if params:
            size += 3 if params == ["0"] else len("\x1b[" + ";".join(params) + "m")
        return size

    def repeat(self, times):
        """The bytes after a character that repeat it `times` more times;
        none where the type has no repeat."""
        code = self.caps["rep"]
        return len(self.unpadded("rep", ord("X"), times + 1)) - 1 if code and times > 0 else None


def floor(codes, before, after, utf8, alternate=True, repeats=False):
    """The fewest bytes that bring the screen `before` (with its terminal's
    cursor, attributes and character set) to `after`, run by run: a run is
    the changed cells side by side that look the same and hold the same
    character, sent once and repeated where the type repeats and that is
    shorter, or blanks to the row's end erased where the type erases in
    the current colours. `alternate`: line drawing goes through the
    alternate set when the type takes one byte a character. `repeats`: the
    terminal was asked whether it repeats and said so (nothing may be
    repeated on a terminal that was not asked)."""
    def in_set(cell):
        return alternate and not utf8 and cell.ch in DEC_GRAPHICS.values()

    def glyph_size(cell):
        return len(cell.ch.encode()) if utf8 else 1

    def move(frm, to, pen, set_on):
        cost = len(codes.address(*to))
        if frm[0] == to[0] and frm[1] < to[1]:
            right = codes.unpadded("cuf", to[1] - frm[1])
            if right:
                cost = min(cost, len(right))
            between = after.cells[to[0]][frm[1]:to[1]]
            if all(codes.look(c) == pen and in_set(c) == set_on for c in between):
                cost = min(cost, sum(glyph_size(c) for c in between))
        return cost

    def run_cost(cell, count, to_row_end):
        cost = glyph_size(cell) * count
        more = codes.repeat(count - 1) if repeats else None
        if more is not None:
            cost = min(cost, glyph_size(cell) + more)
        el = codes.unpadded("el")
        if to_row_end and codes.bce and cell.ch == " " and el:
            cost = min(cost, len(el))
        return cost

    pen = codes.look(Cell(" ", before.fg, before.bg, before.bold or before.bright, before.reverse, before.underline,
                          before.blink))
    set_on = before.graphics[before.shift]
    cursor = (before.row, before.col)
    total = 0
    for r in range(len(after.cells)):
        row, was = after.cells[r], before.cells[r]
        c = 0
        while c < len(row):
            cell = row[c]
            if cell == was[c]:
                c += 1
                continue
            end = c + 1
            while end < len(row) and row[end] == cell and row[end] != was[end]:
                end += 1
            if (r, c) != cursor:
                total += move(cursor, (r, c), pen, set_on)
            total += codes.change(pen, codes.look(cell), set_on, in_set(cell))
            total += run_cost(cell, end - c, end == len(row))
            pen, set_on, cursor = codes.look(cell), in_set(cell), (r, end)
            c = end
    if (after.row, after.col) != cursor:
        total += move(cursor, (after.row, after.col), pen, set_on)
    return total


def type_line(quelt, cwd, term, lang, utf8, terminfo_dirs=None, alternate=True):
    """A type's highlight move beside its floor, and its typed characters."""
    codes = TerminalCodes(term, terminfo_dirs)
    (move,), first = bytes_after(quelt, cwd, term, [codes.down], lang)
    before = AnsiScreen(utf8=utf8).feed(first)
    after = AnsiScreen(utf8=utf8).feed(first + move)
    least = floor(codes, before, after, utf8, alternate, repeats=CURSOR_QUESTION in first)
    typed, _ = bytes_after(quelt, cwd, term, [b"c", b"a", b"b", b"c"], lang)
    return (f"  {term} in {lang}: highlight move {len(move)}, floor {least} ({len(move) / least:.2f}x)"
            f", typed character {'/'.join(str(len(t)) for t in typed[2:])}")


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    quelt = [os.path.abspath(os.path.join(bin_dir, "quelt"))]
    dialog = shutil.which("dialog")
    cwd = tempfile.mkdtemp(prefix="quelt-key-bytes-")
    try:
        print("Bytes per key, QUELT (its changed cells' characters) / dialog:")
        for term in TERMS:
            down = down_key(term)
            move = bytes_after(quelt, cwd, term, [down])[0][0]
            typed = bytes_after(quelt, cwd, term, [b"c", b"a", b"b", b"c"])[0][2:]
            line = (f"  {term}: highlight move {len(move)} ({len(CODE.sub(b'', move))})"
                    f", typed character {'/'.join(str(len(t)) for t in typed)}")
            if dialog:
                d_move = bytes_after([dialog] + DIALOG_MENU, "/", term, [down])[0][0]
                d_typed = bytes_after([dialog, "--inputbox", "Name", "8", "40"], "/", term, [b"a", b"b", b"c"])[0][1:]
                line += f"; dialog {len(d_move)}, {'/'.join(str(len(t)) for t in d_typed)}"
            print(line)
        print("Colour types, QUELT's bytes beside the floor of the changed cells:")
        for term in TERMS:
            if TerminalCodes(term).colours:
                print(type_line(quelt, cwd, term, "C.UTF-8", term not in SINGLE_BYTE_TERMS, alternate=False))
        print("Monochrome types, QUELT's bytes beside the floor of the changed cells:")
        shipped = os.path.join(os.path.dirname(quelt[0]), "..", "share", "quelt", "terminfo")
        for term, lang, utf8 in MONO_TERMS:
            print(type_line(quelt, cwd, term, lang, utf8, os.path.abspath(shipped) + ":"))
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
