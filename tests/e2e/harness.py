"""Drives a built binary in a real terminal: tmux with a detached session of
a fixed size, keys sent with send-keys, the screen read with capture-pane."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid
import zipfile


class Tmux:
    def __init__(self, command, cwd, env=None, width=80, height=25, term="xterm-256color"):
        self.name = "quelt-" + uuid.uuid4().hex[:8]
        self.sock = os.path.join(tempfile.gettempdir(), self.name + ".sock")
        self.status_file = os.path.join(tempfile.gettempdir(), self.name + ".status")
        # TERM too: tmux gives a new pane its own whatever -e says.
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/tmp"),
                    "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": term}
        # A sanitizer build's settings reach the program, so its reports are
        # written where the sanitizer run looks for them.
        for k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if k in os.environ:
                full_env[k] = os.environ[k]
        if env:
            full_env.update(env)
        # The shell records the exit code once the program ends, then waits so
        # the pane (and its last screen) stays readable.
        # Through env, because tmux gives a new pane its client's PATH
        # whatever the session's environment says.
        inner = "env " + " ".join(_quote(f"{k}={v}") for k, v in full_env.items()) + " " + \
            " ".join(_quote(c) for c in command)
        script = f"{inner}; echo $? > {_quote(self.status_file)}; sleep 600"
        self._tmux("-f", "/dev/null", "new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                   "-c", cwd, "-e", f"TERM={term}", *sum((["-e", f"{k}={v}"] for k, v in full_env.items()), []),
                   "sh", "-c", script)
        self._tmux("set-option", "-t", self.name, "status", "off")

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.sock, *args], check=check, capture_output=True, text=True)

    def send(self, *keys, pause=0.05):
        """Keys in tmux's names: "Enter", "Escape", "F10", "Down", "BTab", or literal text,
        one send-keys call each, `pause` seconds apart."""
        for k in keys:
            self._tmux("send-keys", "-t", self.name, k)
            time.sleep(pause)

    def send_burst(self, *keys):
        """Keys in tmux's names, all in one send-keys call: tmux writes them at
        once, as a fast typist's keys or a slow link's packets come in."""
        self._tmux("send-keys", "-t", self.name, *keys)

    def send_literal(self, text):
        self._tmux("send-keys", "-t", self.name, "-l", text)

    def send_raw(self, data):
        """Bytes as the terminal would send them, e.g. an SGR mouse report."""
        self._tmux("send-keys", "-t", self.name, "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self._tmux("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-t", self.name]
        if colours:
            args.append("-e")
        return self._tmux(*args).stdout

    def lines(self):
        return self.screen().split("\n")

    def cursor(self):
        out = self._tmux("display-message", "-p", "-t", self.name, "#{cursor_x} #{cursor_y}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1

    def wait_for(self, text, timeout=30.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            s = self.screen()
            if text in s:
                return s
            time.sleep(0.05)
        raise AssertionError(f"{text!r} did not appear; screen:\n{self.screen()}")

    def wait_for_words(self, text, timeout=30.0):
        """Like wait_for, but however the terminal broke the line: the
        screen and the text are compared without any blanks or line ends."""
        want = "".join(text.split())
        deadline = time.time() + timeout
        while time.time() < deadline:
            s = self.screen()
            if want in "".join(s.split()):
                return s
            time.sleep(0.05)
        raise AssertionError(f"{text!r} did not appear; screen:\n{self.screen()}")

    def wait_exit(self, timeout=30.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise AssertionError(f"program did not end; screen:\n{self.screen()}")

    def pane_pid(self):
        return int(self._tmux("display-message", "-p", "-t", self.name, "#{pane_pid}").stdout.strip())

    def close(self):
        self._tmux("kill-server", check=False)
        for f in (self.status_file, self.sock):
            if os.path.exists(f):
                os.remove(f)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


_DOS_NAME = re.compile(r"^[A-Z0-9_~!#$%&'()@^`{}-]{1,8}(\.[A-Z0-9_~!#$%&'()@^`{}-]{1,3})?$")


def dos_path(host_path):
    """The DOS path QUELT shows for a host path whose every name is already a
    valid 8.3 name in any case (/tmp/QE12AB34 -> C:\\TMP\\QE12AB34)."""
    parts = [p for p in os.path.realpath(host_path).split("/") if p]
    for p in parts:
        assert _DOS_NAME.match(p.upper()), f"{host_path}: {p} is no 8.3 name"
    return "C:\\" + "\\".join(p.upper() for p in parts)


class ScreenCell:
    """One cell of capture-pane -e output: its character, foreground and
    background colour numbers (None for the terminal's default), bold and
    reverse video."""
    __slots__ = ("char", "fg", "bg", "bold", "reverse")

    def __init__(self, char, fg, bg, bold, reverse):
        self.char, self.fg, self.bg, self.bold, self.reverse = char, fg, bg, bold, reverse


def screen_cells(captured):
    """capture-pane -e output as rows of ScreenCell, each row and column
    counted from 1 (rows[row - 1][col - 1]). SGR sequences set the state;
    any other escape sequence is skipped."""
    rows = []
    fg = bg = None
    bold = reverse = False
    for line in captured.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg = bg = None
                        bold = reverse = False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 7:
                        reverse = True
                    elif p == 27:
                        reverse = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        if p == 38:
                            fg = params[j + 2]
                        else:
                            bg = params[j + 2]
                        j += 2
                    j += 1
                i += m.end()
                continue
            if line[i] == "\x1b":  # another sequence: skip it
                m = re.match(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|\(.|\).|.)", line[i:])
                i += m.end() if m else 1
                continue
            cells.append(ScreenCell(line[i], fg, bg, bold, reverse))
            i += 1
        rows.append(cells)
    return rows


def write_config(directory, program_path, archiver_path, verification="N", comment="N", extra=()):
    """Writes QUELT.CFG in `directory`: its four CR LF lines (DOS paths and
    the two answers), then any `extra` lines. Returns the file's path."""
    path = os.path.join(directory, "QUELT.CFG")
    lines = [program_path, archiver_path, verification, comment, *extra]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())
    return path


def _quote(s):
    return "'" + str(s).replace("'", "'\\''") + "'"


def make_tempdir():
    """A new directory whose name is a valid 8.3 name (QE + six hex digits), so
    its DOS name needs no ~N alias: aliases of long names in a busy /tmp shift
    as other tests come and go, and a journey would see its own path change."""
    for _ in range(1000):
        path = os.path.join(tempfile.gettempdir(), "QE" + uuid.uuid4().hex[:6].upper())
        try:
            os.mkdir(path, 0o700)
            return path
        except FileExistsError:
            continue
    raise RuntimeError("no free temporary directory name")


def remove_tree(path):
    shutil.rmtree(path, ignore_errors=True)


def file_tree(root):
    """Every file and directory below root, with each file's bytes."""
    found = {}
    for d, dirs, files in os.walk(root):
        for name in dirs:
            found[os.path.relpath(os.path.join(d, name), root) + "/"] = None
        for name in files:
            p = os.path.join(d, name)
            with open(p, "rb") as f:
                found[os.path.relpath(p, root)] = f.read()
    return found


def slow_archiver(directory, bin_dir, seconds=2, started=None):
    """An archiver slow to start, in `directory` (made if missing): a script
    named pkzip that first touches `started` (when given), then sleeps, then
    runs the built archiver with its arguments and environment. Returns the
    directory."""
    os.makedirs(directory, exist_ok=True)
    real = os.path.join(os.path.abspath(bin_dir), "pkzip")
    lines = ["#!/bin/sh"]
    if started:
        lines.append(f": > {_quote(started)}")
    lines += [f"sleep {seconds}", f'exec {_quote(real)} "$@"']
    script = os.path.join(directory, "pkzip")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(script, 0o755)
    return directory


def link_archiver(directory, bin_dir):
    """A directory `directory` (made) holding a link pkzip to the built
    archiver: an ArchiverPath that Start finds an archiver in. Returns the
    directory's DOS path."""
    os.makedirs(directory)
    os.symlink(os.path.join(os.path.abspath(bin_dir), "pkzip"), os.path.join(directory, "pkzip"))
    return dos_path(directory)


def lay_out_area(work, area, bin_dir):
    """A files area `area` (made) holding TEST.ZIP (README.TXT inside) and a
    QUELT.CFG that names `work`/BIN as the archiver's directory, where a link
    to the built pkzip is put. Returns the archiver's directory."""
    os.makedirs(area)
    with zipfile.ZipFile(os.path.join(area, "TEST.ZIP"), "w") as z:
        z.writestr("README.TXT", "hello\r\n")
    archiver = os.path.join(work, "BIN")
    write_config(area, "C:\\", link_archiver(archiver, bin_dir))
    return archiver


def pass_missing_archiver_line(t):
    """At Start, with no archiver where QUELT.CFG says: the line that names
    it, and a key that goes on to the chooser. Returns the line's screen."""
    screen = t.wait_for("mend it in Configure")
    t.send("x")
    return screen


def open_editor(t, archive_name, archiver_missing=False):
    """From the main menu: Start, choose `archive_name` once the list shows
    it, and wait for the editor. Returns the editor's screen."""
    t.send("s")
    if archiver_missing:
        pass_missing_archiver_line(t)
    t.wait_for(archive_name)
    t.send("Enter")
    return t.wait_for("Enter the FILE_ID.DIZ Text for File")


def type_over_first_line(t, text):
    """In the editor: to line 1, `text` typed over it, and wait until shown."""
    t.send("C-PageUp")
    t.send_literal(text)
    t.wait_for(text)


def logging_archiver(directory, bin_dir, log, gate=None, seconds=0):
    """An archiver that writes "start PID ARCHIVE" to `log` when it starts and
    "end PID CODE" when it has ended, so runs that overlap show; between the
    two it waits until the file `gate` exists (when given; it gives up once
    `directory` is gone) and sleeps `seconds`, then runs the built archiver
    with its arguments and environment. In `directory` (made) as pkzip;
    returns the directory."""
    os.makedirs(directory, exist_ok=True)
    real = os.path.join(os.path.abspath(bin_dir), "pkzip")
    lines = ["#!/bin/sh", f'echo "start $$ $2" >> {_quote(log)}']
    if gate:
        lines.append(f"while [ ! -e {_quote(gate)} ] && [ -d {_quote(directory)} ]; do sleep 0.05; done")
    if seconds:
        lines.append(f"sleep {seconds}")
    lines += [f'{_quote(real)} "$@"', "code=$?", f'echo "end $$ $code" >> {_quote(log)}', "exit $code"]
    script = os.path.join(directory, "pkzip")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.chmod(script, 0o755)
    return directory


def archiver_runs(log):
    """The runs a logging_archiver wrote down, as (pid, archive, exit code or
    None while it runs), in the order they started; and whether two ever ran
    at the same time."""
    runs, running, overlapped = {}, set(), False
    if os.path.exists(log):
        with open(log) as f:
            for line in f:
                word = line.split()
                if word[0] == "start":
                    overlapped = overlapped or bool(running)
                    running.add(word[1])
                    runs[word[1]] = [word[1], word[2], None]
                elif word[0] == "end":
                    running.discard(word[1])
                    runs[word[1]][2] = int(word[2])
    return [tuple(r) for r in runs.values()], overlapped


def assert_description_saved(area, archive, want):
    """FILE_ID.DIZ in the files area holds exactly `want`, and so does the
    archive's entry, as unzip reads it."""
    with open(os.path.join(area, "FILE_ID.DIZ"), "rb") as f:
        written = f.read()
    assert written == want, written
    in_zip = subprocess.run(["unzip", "-p", archive, "FILE_ID.DIZ"], check=True, capture_output=True).stdout
    assert in_zip == want, in_zip


def program_pid(t):
    """The pid of the program a Tmux session runs: the pane's shell's child."""
    pane = t.pane_pid()
    with open(f"/proc/{pane}/task/{pane}/children") as f:
        children = f.read().split()
    assert len(children) == 1, children
    return int(children[0])
