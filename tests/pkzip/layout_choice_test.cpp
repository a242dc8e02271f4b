// Which layout an update takes, rule by rule.
#include "pkzip/layout_choice.h"

#include <gtest/gtest.h>

namespace quelt::pkzip {
namespace {

// Checks ChooseLayout against a table: kRows pairs the facts of an update with the layout expected
// for them, and a single test walks the rows. The rows are independent of one another, and the
// text in front of each names it when a check fails. Values sit on both sides of a limit, such as
// a reach of 65536 and 65537, so a comparison off by one changes a result.
struct Row {
  const char* what;
  LayoutFacts facts;
  Layout expected;
};

LayoutFacts Facts(bool has_entries, bool replaces_first, std::uint64_t reach, std::uint64_t span, std::uint64_t links,
                  bool shares_blocks = false) {
  return LayoutFacts{has_entries, replaces_first, reach, span, links, shares_blocks};
}

// Extra hard links count once appending is ruled out: three links still append at a reach of 2000,
// while two links at 65537 turn Rewrite into Refuse.
const Row kRows[] = {
    {"an ordinary archive", Facts(true, false, 2000, 22, 1), Layout::Append},
    {"an ordinary archive with other hard links", Facts(true, false, 2000, 22, 3), Layout::Append},
    {"the old end record just in readers' sight", Facts(true, false, 65536, 22, 1), Layout::Append},
    {"the old end record one byte out of sight", Facts(true, false, 65537, 22, 1), Layout::Rewrite},
    {"out of sight, on a file system that shares blocks", Facts(true, false, 65537, 22, 1, true), Layout::Clone},
    {"out of sight with other hard links", Facts(true, false, 65537, 22, 2), Layout::Refuse},
    {"a comment hiding the end record, with other hard links", Facts(true, false, 20000, 16384, 2), Layout::Refuse},
    // libarchive never looks at the first byte of its last 16 KiB.
    {"end record and comment one byte under 16 KiB", Facts(true, false, 20000, 16383, 1), Layout::Append},
    {"end record and comment exactly 16 KiB", Facts(true, false, 20000, 16384, 1), Layout::Rewrite},
    {"end record and comment one byte over 16 KiB", Facts(true, false, 20000, 16385, 1), Layout::Rewrite},
    {"the first entry replaced", Facts(true, true, 2000, 22, 1), Layout::Rewrite},
    {"the first entry replaced, blocks shared", Facts(true, true, 2000, 22, 1, true), Layout::Clone},
    {"no entries before", Facts(false, false, 100, 22, 1), Layout::Rewrite},
    {"the first entry replaced with other hard links", Facts(true, true, 2000, 22, 2), Layout::Refuse},
    {"no entries before, with other hard links", Facts(false, false, 100, 22, 2), Layout::Refuse},
};

TEST(LayoutChoice, EachRuleChoosesItsLayout) {
  for (const Row& row : kRows) {
    LayoutChoice c = ChooseLayout(row.facts);
    EXPECT_EQ(c.layout, row.expected) << row.what;
    // Ties the reason to the refusal in both directions: a Refuse without a reason fails, and so
    // does another layout that carries one.
    EXPECT_EQ(c.layout == Layout::Refuse, !c.why.empty()) << row.what;
  }
}

}  // namespace
}  // namespace quelt::pkzip
