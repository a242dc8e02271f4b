// The text-file line rules, over bytes in memory.
#include "platform/dos/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelt::dos {
namespace {

// count is the number of reads and lines holds one entry for each. Where count goes past the last
// line of bytes, the extra entries are empty: a read at the end gives an empty line and no error.
struct LinesCase {
  const char* what;
  std::string bytes;
  std::size_t width;
  std::size_t count;
  std::vector<std::string> lines;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }
};

std::vector<std::string> ReadLines(std::string bytes, std::size_t width, std::size_t count, std::size_t chunk) {
  // The text and the position sit behind shared pointers because the lambda is not mutable and can
  // be copied: whichever copy runs moves the same position on.
  auto data = std::make_shared<std::string>(std::move(bytes));
  auto at = std::make_shared<std::size_t>(0);
  // Small chunks put CR and LF on either side of a refill.
  LineReader r(
      [data, at](char* buf, std::size_t cap) -> Result<std::size_t> {
        // At the end of the text this is zero. Asked for three bytes at a time, the ten bytes of
        // the first case come as 3, 3, 3, 1 and then 0.
        const std::size_t got = std::min(cap, data->size() - *at);
        std::copy_n(data->data() + *at, got, buf);
        *at += got;
        return got;
      },
      chunk);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    auto line = r.ReadLine(width);
    // ASSERT_EQ cannot be used in a function that returns a value, so the loop goes on after an
    // error; the placeholder below, which no case expects, then fails the comparison too.
    EXPECT_EQ(ErrorNumber(line), 0);
    out.push_back(line.value_or("garbage"));
  }
  return out;
}

const std::string k30(30, 'a');
// The letter changes at 45, so a cut at that width must give only b's; one character too many
// would show a c.
const std::string k60 = std::string(45, 'b') + std::string(15, 'c');
const std::string k300(300, 'd');

class LineRules : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineRules, ReadLinesAsDosDoes) {
  const auto& c = GetParam();
  for (std::size_t chunk : {1, 2, 3, 4096})
    EXPECT_EQ(ReadLines(c.bytes, c.width, c.count, chunk), c.lines) << c.what << " chunk " << chunk;
}

// What is past the width is skipped up to the next CR or the end of the text. At width 7, "aaaa",
// LF and "bb" make seven characters; no CR follows, so the rest goes and the second read is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, LineRules,
    ::testing::Values(
        LinesCase{"CR LF", "one\r\ntwo\r\n", 20, 3, {"one", "two", ""}},
        LinesCase{"CR alone", "one\rtwo\r", 20, 3, {"one", "two", ""}},
        LinesCase{"LF alone is a character", "one\ntwo\n", 20, 2, {"one\ntwo\n", ""}},
        LinesCase{"LF-only lines cut at the width", "aaaa\nbbbb\ncccc\n", 7, 2, {"aaaa\nbb", ""}},
        LinesCase{"CR LF LF keeps the second LF", "one\r\n\ntwo\r\n", 20, 2, {"one", "\ntwo"}},
        LinesCase{"CR CR gives an empty line", "one\r\rtwo", 20, 3, {"one", "", "two"}},
        LinesCase{"Ctrl-Z ends the text", "one\r\ntw\x1ao\r\nthree\r\n", 20, 3, {"one", "tw", ""}},
        LinesCase{"Ctrl-Z at the start",
                  "\x1a"
                  "one\r\n",
                  20,
                  2,
                  {"", ""}},
        LinesCase{"Ctrl-Z in a skipped rest is not passed", "abcdef\x1aXYZ\r\nnext\r\n", 3, 2, {"abc", ""}},
        LinesCase{"end without line end", "one\r\ntwo", 20, 3, {"one", "two", ""}},
        LinesCase{"empty text", "", 20, 2, {"", ""}},
        LinesCase{"fewer lines than asked", "a\r\nb\r\n", 45, 10, {"a", "b", "", "", "", "", "", "", "", ""}},
        LinesCase{"30 into 20", k30 + "\r\nnext\r\n", 20, 2, {std::string(20, 'a'), "next"}},
        LinesCase{"30 into 45", k30 + "\r\nnext\r\n", 45, 2, {k30, "next"}},
        LinesCase{"60 into 45", k60 + "\r\nnext\r\n", 45, 2, {std::string(45, 'b'), "next"}},
        LinesCase{"60 into 79", k60 + "\r\nnext\r\n", 79, 2, {k60, "next"}},
        LinesCase{"300 into 79", k300 + "\r\nnext\r\n", 79, 2, {std::string(79, 'd'), "next"}},
        LinesCase{"300 into 20", k300 + "\r\nnext", 20, 2, {std::string(20, 'd'), "next"}},
        LinesCase{"exactly the width, then CR LF", "12345\r\nnext\r\n", 5, 2, {"12345", "next"}},
        LinesCase{"bytes 128-255 kept", "\x80\xb0\xff\r\n", 20, 1, {"\x80\xb0\xff"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LineReader, ASourceErrorIsReturned) {
  LineReader r([](char*, std::size_t) -> Result<std::size_t> { return Fail(162); });
  EXPECT_EQ(ErrorNumber(r.ReadLine(20)), 162);
}

}  // namespace
}  // namespace quelt::dos
