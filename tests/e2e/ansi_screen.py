"""A small model of an ANSI terminal of 80 x 25 cells, enough to read back
what QUELT and the terminal library send: cursor addresses and moves, colours (the
eight, bold, and the bright ones), the monochrome attributes (reverse,
underline, blink), erasing (to the line's end, the screen, a number of cells), REP, CR, LF,
backspace and tab, text in UTF-8 or as CP437 or ASCII bytes,
and the DEC line-drawing set as a vt100 takes it (designated with ESC ( 0 or
ESC ) 0, invoked with SI and SO). Other codes are passed over. Each cell is
a Cell: its character, foreground, background, bright, reverse, underline
and blink."""
import collections
import re

CSI = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*[@-~])")
COLUMNS, ROWS = 80, 25

Cell = collections.namedtuple("Cell", "ch fg bg bright reverse underline blink")
BLANK = Cell(" ", 7, 0, False, False, False, False)

# The SGR parameters that switch one attribute on or off.
ATTRIBUTE_SGR = {1: ("bold", True), 4: ("underline", True), 5: ("blink", True), 7: ("reverse", True),
                 22: ("bold", False), 24: ("underline", False), 25: ("blink", False), 27: ("reverse", False)}

# What the DEC special graphics set shows for the bytes 0x60-0x7E.
DEC_GRAPHICS = dict(zip("`abcdefghijklmnopqrstuvwxyz{|}~",
                        "\u25c6\u2592\u2409\u240c\u240d\u240a\u00b0\u00b1\u2424\u240b\u2518\u2510\u250c\u2514\u253c"
                        "\u23ba\u23bb\u2500\u23bc\u23bd\u251c\u2524\u2534\u252c\u2502\u2264\u2265\u03c0\u2260\u00a3"
                        "\u00b7"))


class AnsiScreen:
    def __init__(self, utf8):
        self.utf8 = utf8
        self.cells = [[BLANK] * COLUMNS for _ in range(ROWS)]
        self.row = self.col = 0
        self._sgr([0])
        self.last = " "
        self.graphics = [False, False]  # G0 and G1 hold the DEC line-drawing set
        self.shift = 0  # the set in use: G0, or G1 after SO

    def _pen(self, ch):
        return Cell(ch, self.fg, self.bg, self.bold or self.bright, self.reverse, self.underline, self.blink)

    def _put(self, ch):
        if self.col >= COLUMNS:
            self.col, self.row = 0, self.row + 1
        if self.row < ROWS:
            self.cells[self.row][self.col] = self._pen(ch)
        self.last = ch
        self.col += 1

    def _sgr(self, params):
        for p in params or [0]:
            if p == 0:
                self.fg, self.bg, self.bold, self.bright = 7, 0, False, False
                self.reverse = self.underline = self.blink = False
            elif p in ATTRIBUTE_SGR:
                setattr(self, *ATTRIBUTE_SGR[p])
            elif 30 <= p <= 37:
                self.fg, self.bright = p - 30, False
            elif 40 <= p <= 47:
                self.bg = p - 40
            elif 90 <= p <= 97:
                self.fg, self.bright = p - 90, True

    def _blank(self):
        """An erased cell: a blank in the current colours, no other attribute."""
        return Cell(" ", self.fg, self.bg, False, False, False, False)

    def _csi(self, params, final):
        if params.startswith("?"):
            return
        ps = [int(x) if x.isdigit() else 0 for x in params.split(";")] if params else []
        first = ps[0] if ps and ps[0] else 1
        if final == "H":
            self.row, self.col = first - 1, (ps[1] if len(ps) > 1 and ps[1] else 1) - 1
        elif final == "C":
            self.col += first
        elif final == "D":
            self.col = max(self.col - first, 0)
        elif final == "A":
            self.row = max(self.row - first, 0)
        elif final == "B":
            self.row = min(self.row + first, ROWS - 1)
        elif final == "G":
            self.col = first - 1
        elif final == "d":
            self.row = first - 1
        elif final == "X":
            for c in range(self.col, min(self.col + first, COLUMNS)):
                self.cells[self.row][c] = self._blank()
        elif final == "m":
            self._sgr(ps)
        elif final == "K":
            for c in range(self.col, COLUMNS):
                self.cells[self.row][c] = self._blank()
        elif final == "J":
            self.cells = [[self._blank()] * COLUMNS for _ in range(ROWS)]
        elif final == "b":
            for _ in range(first):
                self._put(self.last)

    def feed(self, data):
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                m = CSI.match(data, i)
                if m:
                    self._csi(m.group(1).decode(), m.group(2).decode())
                    i = m.end()
                elif i + 2 < len(data) and data[i + 1] in b"()":
                    self.graphics[data[i + 1] - ord("(")] = data[i + 2] == ord("0")
                    i += 3
                else:
                    i += 2
            elif b == 0x0E or b == 0x0F:
                self.shift = 1 if b == 0x0E else 0
                i += 1
            elif b == 0x0D:
                self.col = 0
                i += 1
            elif b == 0x0A:
                self.row = min(self.row + 1, ROWS - 1)
                i += 1
            elif b == 0x08:
                self.col = max(self.col - 1, 0)
                i += 1
            elif b == 0x09:
                self.col = min(self.col // 8 * 8 + 8, COLUMNS - 1)
                i += 1
            elif b < 0x20:
                i += 1
            elif self.utf8 and b >= 0x80:
                n = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                self._put(data[i:i + n].decode(errors="replace"))  # a character cut off at the end
                i += n
            else:
                ch = bytes([b]).decode("cp437")
                if self.graphics[self.shift] and ch in DEC_GRAPHICS:
                    ch = DEC_GRAPHICS[ch]
                self._put(ch)
                i += 1
        return self
