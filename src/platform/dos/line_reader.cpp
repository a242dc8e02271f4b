/*
 * Cuts a byte stream into lines with one byte of lookahead: Peek refills the buffer and shows a
 * byte, and ReadLine takes it by advancing pos_.
 */
#include "platform/dos/line_reader.h"

#include <algorithm>

namespace quelt::dos {

namespace {
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;
}  // namespace

LineReader::LineReader(Source source, std::size_t buffer_size)
    : source_(std::move(source)), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

bool LineReader::Peek(unsigned char& c) {
  if (ended_) return false;
  if (pos_ == len_) {
    const Result<std::size_t> got = source_(buffer_.data(), buffer_.size());
    // A failed refill leaves len_ at 0 and so sets ended_; no later refill can then clear error_.
    error_ = ErrorNumber(got);
    pos_ = 0;
    len_ = got.value_or(0);
    if (len_ == 0) {
      ended_ = true;
      return false;
    }
  }
  c = static_cast<unsigned char>(buffer_[pos_]);
  if (c == kCtrlZ) {
    ended_ = true;
    return false;
  }
  return true;
}

Result<std::string> LineReader::ReadLine(std::size_t width) {
  std::string line;
  unsigned char c = 0;
  while (line.size() < width && Peek(c) && c != kCr) {
    line.push_back(static_cast<char>(c));
    ++pos_;
  }
  // The rest of the line, its CR, and one LF right after the CR.
  while (Peek(c)) {
    ++pos_;
    if (c == kCr) {
      if (Peek(c) && c == kLf) ++pos_;
      break;
    }
  }
  if (error_ != 0) return Fail(error_);
  return line;
}

}  // namespace quelt::dos
