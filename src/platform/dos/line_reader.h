#pragma once
// The line rules of DOS text files, apart from any file: bytes come from a
// source on demand, lines go out cut to the width asked for.
//
// A line ends at CR; one LF right after the CR belongs to the line end; a LF
// elsewhere is an ordinary character. Ctrl-Z (26) or the end of the bytes
// ends the text: it is never passed, and every further line reads empty. A
// line longer than the width is cut and its rest skipped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_result.h"

namespace quelt::dos {

class LineReader {
 public:
  // Fills up to `capacity` bytes at `buffer`: how many (0 at the end), or a
  // DOS error number.
  using Source = std::function<Result<std::size_t>(char* buffer, std::size_t capacity)>;

  explicit LineReader(Source source, std::size_t buffer_size = 4096);

  // The next line, or the source's error number (from then on, for every
  // further line too).
  Result<std::string> ReadLine(std::size_t width);

 private:
  // The next byte without taking it; false at the end of the text.
  bool Peek(unsigned char& c);
  int error_ = 0;
  bool ended_ = false;
  Source source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace quelt::dos
