#pragma once
// The lines a text area edits in place, whatever holds them: the area reads
// and stores lines by number and never keeps a second copy of the text. Each
// line must hold at least the area's wrap width.
#include <string>
#include <string_view>

#include "platform/base/positions.h"

namespace quelt::toolkit {

class LineStore {
 public:
  virtual ~LineStore() = default;
  virtual int count() const = 0;
  // Lines are numbered from 0.
  virtual std::string Line(int i) const = 0;
  virtual void Store(int i, std::string_view text) = 0;
};

// An array of fixed-width texts as a line store: each element converts to a
// string_view and is assigned from one.
template <class Array>
class BoundLines : public LineStore {
 public:
  explicit BoundLines(Array& lines) : lines_(lines) {}
  int count() const override { return CountOf(lines_); }
  std::string Line(int i) const override { return std::string(std::string_view(lines_[Index(i)])); }
  void Store(int i, std::string_view text) override { lines_[Index(i)] = text; }

 private:
  static std::size_t Index(int i) { return Offset(i); }
  Array& lines_;
};

}  // namespace quelt::toolkit
