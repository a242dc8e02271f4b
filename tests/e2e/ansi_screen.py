"""A small model of an ANSI colour terminal of 80 x 25 cells, enough to read
back what QUELT sends: cursor addresses and moves to the right, colours (the
eight, bold, and the bright ones), erasing, REP, and text in UTF-8 or as CP437
bytes. Other codes are passed over. Each cell is (character, foreground,
background, bright)."""
import re

CSI = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*[@-~])")
COLUMNS, ROWS = 80, 25


class AnsiScreen:
    def __init__(self, utf8):
        self.utf8 = utf8
        self.cells = [[(" ", 7, 0, False)] * COLUMNS for _ in range(ROWS)]
        self.row = self.col = 0
        self.fg, self.bg, self.bold, self.bright = 7, 0, False, False
        self.last = " "

    def _put(self, ch):
        if self.col >= COLUMNS:
            self.col, self.row = 0, self.row + 1
        if self.row < ROWS:
            self.cells[self.row][self.col] = (ch, self.fg, self.bg, self.bold or self.bright)
        self.last = ch
        self.col += 1

    def _sgr(self, params):
        for p in params or [0]:
            if p == 0:
                self.fg, self.bg, self.bold, self.bright = 7, 0, False, False
            elif p == 1:
                self.bold = True
            elif 30 <= p <= 37:
                self.fg, self.bright = p - 30, False
            elif 40 <= p <= 47:
                self.bg = p - 40
            elif 90 <= p <= 97:
                self.fg, self.bright = p - 90, True

    def _csi(self, params, final):
        if params.startswith("?"):
            return
        ps = [int(x) if x.isdigit() else 0 for x in params.split(";")] if params else []
        first = ps[0] if ps and ps[0] else 1
        if final == "H":
            self.row, self.col = first - 1, (ps[1] if len(ps) > 1 and ps[1] else 1) - 1
        elif final == "C":
            self.col += first
        elif final == "m":
            self._sgr(ps)
        elif final == "K":
            for c in range(self.col, COLUMNS):
                self.cells[self.row][c] = (" ", self.fg, self.bg, False)
        elif final == "J":
            self.cells = [[(" ", self.fg, self.bg, False)] * COLUMNS for _ in range(ROWS)]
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
                else:
                    i += 3 if i + 1 < len(data) and data[i + 1] in b"()" else 2
            elif b < 0x20:
                i += 1
            elif self.utf8 and b >= 0x80:
                n = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                self._put(data[i:i + n].decode(errors="replace"))  # a character cut off at the end
                i += n
            else:
                self._put(bytes([b]).decode("cp437"))
                i += 1
        return self
