"""The built program in a real terminal (tmux, 80 x 25): the main menu's
characters and colours, keys and the mouse through the terminal, the exit
screen, and a terminal left usable when the program is killed."""
import os
import sys
import time
import unittest

import harness

BIN_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin")
QUELT = os.path.abspath(os.path.join(BIN_DIR, "quelt"))

# DOS colour numbers as the terminal numbers them (DOS 1 is blue, terminal 4).
TERMINAL_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]


def parse_cells(captured):
    """capture-pane -e output as rows of (character, fg, bg, bold), each
    counted from 1; None for the terminal's default colour."""
    return [[(c.char, c.fg, c.bg, c.bold) for c in row] for row in harness.screen_cells(captured)]


def cell(rows, col, row):
    return rows[row - 1][col - 1]


def expect_cell(test, rows, col, row, char, attr, colours=16):
    """With 16 colours the bright ones are used directly; with 8 a bright
    foreground is sent as the normal one in bold, which tmux shows (and
    captures) as the bright colour."""
    ch, fg, bg, bold = cell(rows, col, row)
    want_fg = TERMINAL_COLOUR[attr & 15]
    want_bg = TERMINAL_COLOUR[(attr >> 4) & 7]
    if colours == 8:
        if bold and fg is not None and fg < 8:
            fg, bold = fg + 8, False
        if (fg, bg) == (None, None) and (want_fg, want_bg) == (7, 0):
            fg, bg = 7, 0  # the terminal's default pair stands for light grey on black
    test.assertEqual((ch, fg, bg, bold), (char, want_fg, want_bg, False), f"cell {col},{row}")


def descendant_named(pid, name):
    """The first process below pid whose command name is name."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append((int(entry), comm))
    todo = [pid]
    while todo:
        p = todo.pop()
        for child, comm in children.get(p, []):
            if comm == name:
                return child
            todo.append(child)
    return None


class MainMenuInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = harness.make_tempdir()

    def tearDown(self):
        harness.remove_tree(self.dir)

    def test_menu_appears_with_its_characters_and_colours(self):
        first_screens = {}
        for term, colours in (("xterm-256color", 16), ("tmux-256color", 16), ("screen-256color", 16), ("linux", 8)):
            with self.subTest(term=term), harness.Tmux([QUELT], cwd=self.dir, term=term) as t:
                t.wait_for("Main Menu")
                time.sleep(0.2)
                rows = parse_cells(t.screen(colours=True))
                first_screens[term] = rows

                def expect(col, row, char, attr):
                    expect_cell(self, rows, col, row, char, attr, colours)

                expect(1, 1, "▓", 7)
                expect(25, 9, "╒", 23)
                expect(54, 15, "╛", 23)
                expect(27, 9, "[", 23)
                expect(28, 9, "■", 27)
                expect(36, 9, "M", 30)
                expect(29, 10, "S", 30)   # hotkey of the highlighted row
                expect(30, 10, "t", 127)  # text of the highlighted row
                expect(51, 10, " ", 127)
                expect(52, 10, " ", 18)   # the margin keeps the interior colour
                expect(29, 11, "I", 31)
                expect(30, 11, "n", 18)
                expect(25, 13, "├", 23)
                expect(40, 13, "─", 23)
                expect(54, 13, "┤", 23)
                expect(56, 16, "▓", 7)
                self.assertEqual(t.lines()[19][22:56], " Start QUELT Version 1.02 Program ")

                # Keys as this terminal sends them: End goes to the last row.
                t.send("End")
                t.wait_for("Configure QUELT for your System")
                time.sleep(0.1)
                rows = parse_cells(t.screen(colours=True))
                expect(30, 14, "o", 127)
                expect(30, 10, "t", 18)
                t.send("Home")
                t.wait_for("Start QUELT Version")
        # xterm's type repeats runs of ASCII (REP, which tmux honours for ASCII
        # only); tmux's own type has no REP: every cell, character and
        # colour, comes out the same.
        self.assertEqual(first_screens["xterm-256color"], first_screens["tmux-256color"])

    def test_a_small_terminal_gets_a_message_and_a_resize_redraws(self):
        with harness.Tmux([QUELT], cwd=self.dir) as t:
            t.wait_for("Main Menu")
            t._tmux("resize-window", "-t", t.name, "-x", "70", "-y", "20")
            t.wait_for("QUELT needs a terminal of at least 80 columns by 25 rows.")
            self.assertNotIn("Main Menu", t.screen())
            t._tmux("resize-window", "-t", t.name, "-x", "80", "-y", "25")
            t.wait_for("Main Menu")
            time.sleep(0.2)
            lines = t.lines()
            self.assertEqual(lines[8][24:54], "╒═[■]════  Main Menu ════════╕")
            self.assertEqual(lines[0], "▓" * 80)

    def test_e_ends_on_a_cleared_screen_with_the_cursor_on_row_21(self):
        with harness.Tmux([QUELT], cwd=self.dir) as t:
            t.wait_for("Main Menu")
            t.send("e")
            self.assertEqual(t.wait_exit(), 0)
            self.assertEqual([line.strip() for line in t.lines()], [""] * len(t.lines()))
            self.assertEqual(t.cursor(), (1, 21))
            self.assertEqual(t._tmux("display-message", "-p", "-t", t.name,
                                     "#{alternate_on} #{cursor_flag} #{mouse_any_flag}").stdout.split(),
                             ["0", "1", "0"])

    def test_mouse_click_on_exit_chooses_it(self):
        with harness.Tmux([QUELT], cwd=self.dir) as t:
            t.wait_for("Main Menu")
            # Press and release on the Exit row, as the terminal reports them.
            t.send_raw(b"\x1b[<0;35;12M")
            t.send_raw(b"\x1b[<0;35;12m")
            self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(t.cursor(), (1, 21))

    def test_sigterm_leaves_the_terminal_usable(self):
        script = f"'{QUELT}'; echo quelt=$?; stty -a"
        with harness.Tmux(["sh", "-c", script], cwd=self.dir) as t:
            t.wait_for("Main Menu")
            pid = None
            deadline = time.time() + 5
            while pid is None and time.time() < deadline:
                pid = descendant_named(t.pane_pid(), "quelt")
                time.sleep(0.05)
            self.assertIsNotNone(pid)
            os.kill(pid, 15)
            screen = t.wait_for("quelt=")
            time.sleep(0.3)
            screen = t.screen()
            self.assertIn("quelt=143", screen)  # ended by the signal itself
            words = screen.split()
            self.assertIn("echo", words)
            self.assertIn("icanon", words)
            self.assertIn("icrnl", words)
            self.assertNotIn("-echo", words)
            self.assertEqual(t._tmux("display-message", "-p", "-t", t.name,
                                     "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}").stdout.split(),
                             ["0", "1", "0", "0"])


if __name__ == "__main__":
    unittest.main()
