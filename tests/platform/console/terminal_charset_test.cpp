#include "platform/console/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/cp437.h"
#include "platform/console/key_codes.h"
#include "platform/console/key_decoder.h"

namespace quelt::console {
namespace {

Glyph Byte(int b) { return Glyph{static_cast<char32_t>(b), false}; }
Glyph Acs(char letter) { return Glyph{static_cast<char32_t>(letter), true}; }

struct GlyphCase {
  Charset charset;
  int code;
  Glyph expected;
};

TEST(CharsetGlyphs, EachCodeAsTheTerminalShowsIt) {
  const GlyphCase cases[] = {
      {Charset::Utf8, 178, Glyph{U'\u2593', false}},
      {Charset::Utf8, 1, Glyph{U'\u263A', false}},
      {Charset::Utf8, 130, Glyph{U'é', false}},
      // CP437: the codes as they are.
      {Charset::Cp437, 178, Byte(0xB2)},
      {Charset::Cp437, 130, Byte(0x82)},
      {Charset::Cp437, 201, Byte(0xC9)},
      {Charset::Cp437, 'A', Byte('A')},
      {Charset::Cp437, 0, Byte(' ')},
      // Latin-1: its letters and signs as its own bytes, lines and shades
      // through the alternate character set, the rest the fallback.
      {Charset::Latin1, 130, Byte(0xE9)},       // é
      {Charset::Latin1, 128, Byte(0xC7)},       // Ç
      {Charset::Latin1, 225, Byte(0xDF)},       // ß
      {Charset::Latin1, 248, Byte(0xB0)},       // °
      {Charset::Latin1, 156, Byte(0xA3)},       // £
      {Charset::Latin1, 250, Byte(0xB7)},       // · the empty-field dot
      {Charset::Latin1, 255, Byte(' ')},        // no-break space
      {Charset::Latin1, 178, Acs('a')},         // ▓
      {Charset::Latin1, 176, Acs('a')},         // ░
      {Charset::Latin1, 219, Acs('0')},         // █
      {Charset::Latin1, 254, Acs('0')},         // ■
      {Charset::Latin1, 223, Acs('o')},         // ▀
      {Charset::Latin1, 218, Acs('l')},         // ┌
      {Charset::Latin1, 201, Acs('l')},         // ╔
      {Charset::Latin1, 213, Acs('l')},         // ╒
      {Charset::Latin1, 190, Acs('j')},         // ╛
      {Charset::Latin1, 205, Acs('q')},         // ═
      {Charset::Latin1, 186, Acs('x')},         // ║
      {Charset::Latin1, 195, Acs('t')},         // ├
      {Charset::Latin1, 180, Acs('u')},         // ┤
      {Charset::Latin1, 227, Acs('{')},         // π
      {Charset::Latin1, 236, Byte(kFallback)},  // ∞
      {Charset::Latin1, 159, Byte(kFallback)},  // ƒ
      // ASCII: no letters above 127.
      {Charset::Ascii, 130, Byte(kFallback)},
      {Charset::Ascii, 248, Acs('f')},
      {Charset::Ascii, 178, Acs('a')},
      {Charset::Ascii, 'z', Byte('z')},
  };
  for (const GlyphCase& c : cases) {
    const TerminalCharset t = MakeTerminalCharset(c.charset);
    EXPECT_EQ(t.glyphs[static_cast<std::size_t>(c.code)], c.expected)
        << "charset " << static_cast<int>(c.charset) << " code " << c.code << ": got U+" << std::hex
        << static_cast<unsigned>(t.glyphs[static_cast<std::size_t>(c.code)].ch);
  }
}

// The graphics of codes 1-31 and 127 are control characters as bytes: a
// terminal would act on them (ESC starts a sequence, BEL rings, CAN cuts a
// sequence off), so no single-byte mode sends one. They go through the
// alternate character set where it has a likeness, else as the fallback.
TEST(CharsetGlyphs, NoSingleByteModeSendsAControlCharacter) {
  for (Charset cs : {Charset::Cp437, Charset::Latin1, Charset::Ascii}) {
    const TerminalCharset t = MakeTerminalCharset(cs);
    for (int code = 0; code < 256; ++code) {
      const Glyph& g = t.glyphs[static_cast<std::size_t>(code)];
      const char32_t ch = g.ch;
      EXPECT_TRUE(ch >= 0x20 && ch <= 0xFF && ch != 0x7F) << "code " << code;
      if (cs != Charset::Cp437) {
        EXPECT_FALSE(ch >= 0x80 && ch < 0xA0) << "code " << code;  // C1 controls
      }
      if (g.alternate) {
        EXPECT_TRUE(ch >= 0x2B && ch <= 0x7E) << "code " << code;
      }
    }
  }
  const TerminalCharset cp437 = MakeTerminalCharset(Charset::Cp437);
  EXPECT_EQ(cp437.glyphs[16], Acs('+'));  // ► the directory list's pointer
  EXPECT_EQ(cp437.glyphs[17], Acs(','));  // ◄
  EXPECT_EQ(cp437.glyphs[24], Acs('-'));  // ↑ the scroll bar's arrows
  EXPECT_EQ(cp437.glyphs[25], Acs('.'));  // ↓
  EXPECT_EQ(cp437.glyphs[8], Acs('0'));   // ◘ the scroll bar's slider
  EXPECT_EQ(cp437.glyphs[27], Acs(','));  // ← (ESC as a byte)
  EXPECT_EQ(cp437.glyphs[1], Byte(kFallback));
}

// A locale's own character wins over the alternate character set: KOI8-R,
// for one, has the double lines.
std::optional<std::uint8_t> FakeKoi8Byte(char32_t ch) {
  if (ch == U'═') return 0xA1;
  if (ch == U'▓') return 0x91;
  return std::nullopt;
}
std::optional<char32_t> FakeKoi8Char(std::uint8_t b) {
  if (b == 0xA1) return U'═';
  if (b == 0xC1) return U'а';  // Cyrillic a: CP437 has none
  return std::nullopt;
}

// pcansi-25's alternate set sends control bytes for its arrows and the
// diamond (+ as 0x10, - as 0x18, ` as 0x04): those glyphs take their ASCII
// look; the letters it sends as CP437 graphics (0 as the full block) stay.
TEST(CharsetGlyphs, AlternateLettersSentAsControlBytesTakeTheirAsciiLook) {
  TerminalCharset cs = MakeTerminalCharset(Charset::Cp437);
  KeepControlBytesOut(cs, "+\020,\021-\030.\0310\333`\004a\261q\304");
  EXPECT_EQ(cs.glyphs[24], (Glyph{U'^', false}));  // ↑
  EXPECT_EQ(cs.glyphs[25], (Glyph{U'v', false}));  // ↓
  EXPECT_EQ(cs.glyphs[16], (Glyph{U'>', false}));  // ►
  EXPECT_EQ(cs.glyphs[17], (Glyph{U'<', false}));  // ◄
  EXPECT_EQ(cs.glyphs[4], (Glyph{U'+', false}));   // ♦
  EXPECT_EQ(cs.glyphs[8], (Glyph{U'0', true}));    // ◘ as the full block
  EXPECT_EQ(cs.glyphs[196], (Glyph{196, false}));  // ─ as its own code
  for (const Glyph& g : cs.glyphs) {
    if (!g.alternate) {
      EXPECT_TRUE(g.ch >= 0x20 && g.ch != 0x7F) << static_cast<unsigned>(g.ch);
    }
  }
}

TEST(CharsetGlyphs, ALocalesOwnCharactersComeFirst) {
  const TerminalCharset t = MakeTerminalCharset(Charset::Locale, &FakeKoi8Byte, &FakeKoi8Char);
  EXPECT_EQ(t.glyphs[205], Byte(0xA1));
  EXPECT_EQ(t.glyphs[178], Byte(0x91));
  EXPECT_EQ(t.glyphs[201], Acs('l'));
  EXPECT_EQ(t.glyphs[130], Byte(kFallback));
  EXPECT_EQ(t.typed[0xA1 - 0x80], 205);
  EXPECT_EQ(t.typed[0xC1 - 0x80], -1);
}

struct TypedCase {
  Charset charset;
  int byte;
  int code;  // -1: no key
};

TEST(CharsetTyped, BytesReadBackAsCp437Codes) {
  for (const TypedCase& c : {TypedCase{Charset::Cp437, 0xB0, 0xB0}, TypedCase{Charset::Cp437, 0x82, 0x82},
                             TypedCase{Charset::Cp437, 0xFF, 0xFF}, TypedCase{Charset::Latin1, 0xE9, 0x82},
                             TypedCase{Charset::Latin1, 0xC7, 0x80}, TypedCase{Charset::Latin1, 0xA3, 156},
                             TypedCase{Charset::Latin1, 0xDF, 225}, TypedCase{Charset::Latin1, 0x85, -1},
                             TypedCase{Charset::Latin1, 0xC0, -1},  // À: CP437 has none
                             TypedCase{Charset::Ascii, 0xE9, -1}}) {
    const TerminalCharset t = MakeTerminalCharset(c.charset);
    EXPECT_EQ(t.typed[static_cast<std::size_t>(c.byte - 0x80)], c.code) << "byte " << c.byte;
  }
}

// What Latin-1 shows as one of its letters reads back as the same code.
TEST(CharsetTyped, EveryLatin1LetterShownComesBackWhenTyped) {
  const TerminalCharset t = MakeTerminalCharset(Charset::Latin1);
  int letters = 0;
  for (int code = 128; code < 255; ++code) {
    const Glyph& g = t.glyphs[static_cast<std::size_t>(code)];
    if (g.alternate || g.ch < 0xA0) continue;
    ++letters;
    EXPECT_EQ(t.typed[g.ch - 0x80], code) << "code " << code;
  }
  EXPECT_GT(letters, 40);
}

TEST(CharsetTyped, TheKeyDecoderReadsHighBytesThroughTheTable) {
  KeyDecoder decoder;
  decoder.ReadHighBytesAs(MakeTerminalCharset(Charset::Latin1).typed);
  // é, a byte Latin-1 has no CP437 code for (dropped), an arrow key and °.
  decoder.Feed("\xe9\xc0\x1b[A\xb0", 0);
  std::vector<Event> got;
  while (auto e = decoder.Next()) got.push_back(*e);
  const std::vector<Event> want = {Event::KeyCode(130), Event::KeyCode(keys::kUp), Event::KeyCode(248)};
  EXPECT_EQ(got, want);
  // The same bytes as UTF-8 would be broken sequences: without the table
  // the decoder reads UTF-8.
  KeyDecoder utf8;
  utf8.Feed("\xc3\xa9", 0);
  EXPECT_EQ(utf8.Next(), Event::KeyCode(130));
}

TEST(CharsetText, LinesOutsideTheTerminalLibraryUseThePlainForms) {
  const std::string line = "\xc9\xcd\x82\xb2 ok";  // ╔═é▓
  EXPECT_EQ(EncodeForTerminal(MakeTerminalCharset(Charset::Cp437), line), line);
  EXPECT_EQ(EncodeForTerminal(MakeTerminalCharset(Charset::Latin1), line), "+-\xe9# ok");
  EXPECT_EQ(EncodeForTerminal(MakeTerminalCharset(Charset::Ascii), line), "+-?# ok");
  EXPECT_EQ(EncodeForTerminal(MakeTerminalCharset(Charset::Utf8), line), Cp437ToUtf8(line));
}

}  // namespace
}  // namespace quelt::console
