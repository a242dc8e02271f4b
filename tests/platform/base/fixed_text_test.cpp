/*
 * Checks a text type of fixed capacity, twelve characters here: what does not fit is cut off at
 * the end, a shorter assignment leaves no trace of a longer one, and the object takes one byte
 * more than its characters.
 */
#include "platform/base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelt {
namespace {

struct FixedTextCase {
  std::string assigned;
  std::string kept;
};

TEST(FixedTextTest, KeepsAtMostItsCapacity) {
  // The last value is thirteen characters long and loses its final X.
  const std::vector<FixedTextCase> cases = {
      {"", ""}, {"A.ZIP", "A.ZIP"}, {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"}, {"ABCDEFGH.ZIPX", "ABCDEFGH.ZIP"}};
  for (const auto& c : cases) {
    FixedText<12> t(c.assigned);
    EXPECT_EQ(t.str(), c.kept) << c.assigned;
    EXPECT_EQ(t.size(), c.kept.size()) << c.assigned;
    EXPECT_EQ(t.empty(), c.kept.empty()) << c.assigned;
  }
}

TEST(FixedTextTest, AShorterValueLeavesNothingOfTheLongerOne) {
  FixedText<12> t("ABCDEFGH.ZIP");
  t = "AB";
  EXPECT_EQ(std::string_view(t), "AB");
  EXPECT_TRUE(t == FixedText<12>("AB"));
  EXPECT_FALSE(t == FixedText<12>("ABC"));
  t.clear();
  EXPECT_TRUE(t == "");
}

TEST(FixedTextTest, HoldsItsCharactersInPlace) {
  // A list of thousands of short names costs one byte beyond the characters.
  EXPECT_EQ(sizeof(FixedText<12>), 13u);
}

}  // namespace
}  // namespace quelt
