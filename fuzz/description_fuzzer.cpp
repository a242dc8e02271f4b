// FILE_ID.DIZ read into the ten description lines, then edited by a random
// stream of keys and clicks: never more than 10 lines of 45 characters, the
// cursor always inside the text and its row on the screen, and saving then
// loading gives what was shown (less the empty lines, which saving leaves
// out).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/program_files_adapter.h"
#include "adapters/text_area_adapter.h"
#include "fuzz_input.h"
#include "platform/console/key_codes.h"
#include "reference_lines.h"

namespace {

using quelt::describe::kDescriptionLineCount;
using quelt::describe::kDescriptionWidth;
namespace keys = quelt::keys;

constexpr std::array<int, 16> kKeys{
    keys::kEnter, keys::kBackspace, keys::kDel,  keys::kIns,  keys::kLeft,     keys::kRight,    keys::kUp,  keys::kDown,
    keys::kHome,  keys::kEnd,       keys::kPgUp, keys::kPgDn, keys::kCtrlPgUp, keys::kCtrlPgDn, keys::kEsc, keys::kF10};

void CheckShown(const quelt::fuzz::DescriptionArea& area) {
  FUZZ_CHECK(area.count() == kDescriptionLineCount);
  for (int i = 0; i < area.count(); ++i) FUZZ_CHECK(area.Line(i).size() <= static_cast<std::size_t>(kDescriptionWidth));
  FUZZ_CHECK(area.line() >= 0 && area.line() < area.count());
  FUZZ_CHECK(area.col() >= 0 && static_cast<std::size_t>(area.col()) <= area.Line(area.line()).size());
  FUZZ_CHECK(area.col() <= kDescriptionWidth);
  FUZZ_CHECK(area.first() >= 0 && area.first() <= area.line());
  FUZZ_CHECK(area.line() < area.first() + quelt::fuzz::kDescriptionRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const std::size_t file_length = static_cast<std::size_t>(in.Choose(0, 1200));
  const std::string file = in.Front(file_length);
  const std::string keys_in = in.Rest();

  quelt::describe::DescriptionLines& lines = quelt::fuzz::LoadDescriptionText(file);
  const std::vector<std::string> want = quelt::fuzz::ReferenceLines(file);
  for (std::size_t i = 0; i < lines.size(); ++i)
    FUZZ_CHECK(lines[i] == quelt::fuzz::ReferenceLine(want, i, static_cast<std::size_t>(kDescriptionWidth)));

  quelt::fuzz::DescriptionArea area(lines);
  area.Open();
  CheckShown(area);
  for (std::size_t i = 0; i < keys_in.size(); ++i) {
    const auto b = static_cast<unsigned char>(keys_in[i]);
    if (b < kKeys.size()) {
      if (!area.Key(kKeys[b])) {
        // A pass ended; the editor opens the next over the text as stored.
        area.End();
        area.Open();
      }
    } else if (b == 16 || b == 17) {
      const int row = i + 1 < keys_in.size() ? static_cast<unsigned char>(keys_in[++i]) % 12 - 1 : 0;
      const int col = i + 1 < keys_in.size() ? static_cast<unsigned char>(keys_in[++i]) % 50 - 1 : 0;
      if (b == 16)
        area.ClickText(row, col);
      else
        area.ClickTrack(row);
    } else if (b < 32) {
      area.Key(b % 3 == 0 ? ' ' : 'a' + b % 26);  // more blanks than the bytes give
    } else {
      area.Key(b);
    }
    CheckShown(area);
  }

  std::vector<std::string> shown;
  for (int i = 0; i < area.count(); ++i) shown.push_back(area.Line(i));
  area.End();
  for (int i = 0; i < kDescriptionLineCount; ++i)
    FUZZ_CHECK(lines[static_cast<std::size_t>(i)] == shown[static_cast<std::size_t>(i)]);

  const quelt::describe::DescriptionLines reloaded = quelt::fuzz::SaveAndReload();
  std::size_t next = 0;
  for (const std::string& s : shown) {
    if (s.empty()) continue;
    FUZZ_CHECK(reloaded[next] == s);
    ++next;
  }
  for (; next < reloaded.size(); ++next) FUZZ_CHECK(reloaded[next].empty());
  return 0;
}
