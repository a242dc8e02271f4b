#pragma once
// The DOS line reader as the fuzzer drives it: bytes handed out by a source
// in pieces of the fuzzer's sizes, with an optional failing call.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/line_reader.h"

namespace quelt::fuzz {

struct SourcePlan {
  std::vector<std::size_t> piece_sizes;  // per call, cycled; 0 means "all it may"
  int failing_call = -1;                 // this call returns the error
  int error = 162;
};

// A reader over an exact-sized heap copy of `text`, so any read past the
// data is caught by the address sanitizer.
inline dos::LineReader MakeLineReader(const std::string& text, const SourcePlan& plan, std::size_t buffer_size) {
  auto bytes = std::make_shared<std::vector<char>>(text.begin(), text.end());
  auto offset = std::make_shared<std::size_t>(0);
  auto calls = std::make_shared<int>(0);
  return dos::LineReader(
      [bytes, offset, calls, plan](char* buffer, std::size_t capacity) -> dos::Result<std::size_t> {
        const int call = (*calls)++;
        if (call == plan.failing_call) return Fail(plan.error);
        std::size_t n = bytes->size() - *offset;
        if (n > capacity) n = capacity;
        if (!plan.piece_sizes.empty()) {
          const std::size_t want = plan.piece_sizes[static_cast<std::size_t>(call) % plan.piece_sizes.size()];
          if (want != 0 && want < n) n = want;
        }
        if (n > 0) std::memcpy(buffer, bytes->data() + *offset, n);
        *offset += n;
        return n;
      },
      buffer_size);
}

// The line, or empty with the error number.
inline int ReadOneLine(dos::LineReader& r, std::size_t width, std::string& line) {
  auto read = r.ReadLine(width);
  line = read.value_or("");
  return dos::ErrorNumber(read);
}

}  // namespace quelt::fuzz
