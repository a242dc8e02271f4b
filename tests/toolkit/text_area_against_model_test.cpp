// The text area held against the plain editor model: seeded random starting
// texts and random keys and clicks, the same lines, cursor and window on both
// after every one. The same comparison runs unbounded in the word-wrap fuzzer.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "platform/console/key_codes.h"
#include "support/editor_differential.h"
#include "toolkit/line_store.h"

namespace quelt::testing {
namespace {

using namespace keys;

class Randomly {
 public:
  explicit Randomly(unsigned seed) : random_(seed) {}
  // From 0 to n - 1; the same on every machine, unlike the distributions.
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

  // A line as loaded: words of a few letters, now and then a long one, most
  // parted by one space, some by more; sometimes a space at the end.
  std::string Line() {
    std::string line;
    if (OneIn(8)) line += ' ';
    while (line.size() < 45 && !OneIn(4)) {
      const int length = OneIn(6) ? 20 + Below(26) : 1 + Below(8);
      line += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + Below(6)));
      line += OneIn(8) ? "  " : " ";
    }
    if (!OneIn(3) && !line.empty()) line.pop_back();
    return line.substr(0, 45);
  }

  EditorEvent Event() {
    static constexpr std::array<int, 17> kKeys{kEnter,    kBackspace, kDel,  kIns, kLeft,      kRight,
                                               kUp,       kDown,      kHome, kEnd, kPgUp,      kPgDn,
                                               kCtrlPgUp, kCtrlPgDn,  kEsc,  kF1,  kRightClick};
    const int pick = Below(100);
    if (pick < 45) return {EditorEvent::Kind::Key, OneIn(5) ? ' ' : 'a' + Below(6)};
    if (pick < 92) return {EditorEvent::Kind::Key, kKeys[static_cast<std::size_t>(Below(kKeys.size()))]};
    if (pick < 96) return {EditorEvent::Kind::ClickText, 0, Below(9), Below(45)};
    return {EditorEvent::Kind::ClickScrollBar, 0, Below(9)};
  }

 private:
  std::mt19937 random_;
};

TEST(TextAreaAgainstModel, ThousandsOfRandomEditsLeaveBothAlike) {
  Randomly random(2027);
  int events = 0;
  for (int round = 0; round < 3000; ++round) {
    std::array<std::string, 10> store;
    for (auto& line : store)
      if (!random.OneIn(3)) line = random.Line();
    std::vector<EditorEvent> edits(static_cast<std::size_t>(1 + random.Below(80)));
    for (auto& e : edits) e = random.Event();
    if (random.OneIn(10)) edits.push_back({EditorEvent::Kind::Key, kF10});
    events += static_cast<int>(edits.size());
    toolkit::BoundLines lines(store);
    const std::string difference = DifferenceFromModel(lines, edits);
    ASSERT_EQ(difference, "") << "round " << round;
  }
  EXPECT_GT(events, 100000);
}

}  // namespace
}  // namespace quelt::testing
