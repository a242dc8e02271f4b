// DOS wildcard masks.
#include "platform/dos/dos_mask.h"

#include <gtest/gtest.h>

namespace quelt::dos {
namespace {

// Each row pairs a name with a mask and says whether they match, and the one test runs every row
// through MatchesMask.
struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

// Name and mask act as eight plus three places padded with blanks. "?" also takes a padding blank,
// so TES?.ZIP matches TES.ZIP. "*" fills the rest of its part and what follows it there is
// ignored, so *T.ZIP matches ABC.ZIP.
TEST(MatchesMask, FollowsTheEightPlusThreePlaces) {
  const MaskCase cases[] = {
      {"TEST.ZIP", "*.ZIP", true},
      {"TEST.ZI", "*.ZIP", false},
      {"TEST.ZI", "*.ZI?", true},
      {"TEST.ZIP", "*.zip", true},
      {"TEST", "*.*", true},
      {"TEST.ZIP", "*.*", true},
      {"TEST", "*", true},
      {"TEST.ZIP", "*", false},
      {"TEST.ZIP", "T?ST.ZIP", true},
      {"TEST.ZIP", "TES?.Z??", true},
      {"TES.ZIP", "TES?.ZIP", true},
      {"TEST.ZIP", "T*", false},
      {"TEST.ZIP", "T*.*", true},
      {"TEST.ZIP", "*T.ZIP", true},
      {"ABC.ZIP", "*T.ZIP", true},
      {".", "*.*", true},
      {"..", "*.*", true},
      {"..", "*.ZIP", false},
      {"FILE_ID.DIZ", "FILE_ID.DIZ", true},
      {"FILE_ID.DIZ", "file_id.diz", true},
      {"FILE_ID.DI", "FILE_ID.DIZ", false},
      {"TEST.ZIP", "????????.???", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

}  // namespace
}  // namespace quelt::dos
