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

namespace quelt::dos {

class LineReader {
 public:
  // Fills up to `capacity` bytes at `buffer`, setting `got` (0 at the end);
  // returns 0 or a DOS error number.
  using Source = std::function<int(char* buffer, std::size_t capacity, std::size_t& got)>;

  explicit LineReader(Source source, std::size_t buffer_size = 4096);

  // 0, or the source's error number.
  int ReadLine(std::size_t width, std::string& line);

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
