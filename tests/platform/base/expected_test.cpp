// The result type: a value or its failure, never both, and the failure kept
// as it was given.
#include "platform/base/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quelt {
namespace {

Expected<int, std::string> Half(int n) {
  if (n % 2 != 0) return Fail(std::to_string(n) + " is odd");
  return n / 2;
}

TEST(Expected, HoldsTheValueOrTheFailure) {
  auto even = Half(8);
  ASSERT_TRUE(even);
  EXPECT_EQ(*even, 4);
  EXPECT_EQ(even.value_or(-1), 4);

  auto odd = Half(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "7 is odd");
  EXPECT_EQ(odd.value_or(-1), -1);
  EXPECT_THROW((void)odd.value(), std::bad_variant_access);
}

TEST(Expected, AValueOfTheErrorsTypeIsStillAValue) {
  // With one type on both sides, only Fail makes a failure.
  Expected<std::string, std::string> ok = std::string("fine");
  Expected<std::string, std::string> failed = Fail(std::string("broken"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(*ok, "fine");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "broken");
}

TEST(Expected, MovesAValueThatCannotBeCopied) {
  Expected<std::unique_ptr<int>, int> r = std::make_unique<int>(5);
  ASSERT_TRUE(r);
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 5);
}

TEST(Expected, VoidResultsSayDoneOrWhy) {
  Expected<void, int> done;
  Expected<void, int> failed = Fail(28);
  EXPECT_TRUE(done);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), 28);
}

}  // namespace
}  // namespace quelt
