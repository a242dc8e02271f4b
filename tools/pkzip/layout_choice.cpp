#include "pkzip/layout_choice.h"

namespace quelt::pkzip {

LayoutChoice ChooseLayout(const LayoutFacts& f) {
  // 7-Zip takes the first local header in the file for the start of the
  // archive, and an end record at the start for a whole (empty) archive:
  // after an append it would read the old archive when the first entry is
  // replaced or there was none.
  const bool for_seven_zip = !f.has_entries || f.replaces_first_entry;
  // A tail that pushes the old end record out of readers' sight can't go in
  // by appending so that they find one end record at every moment: a kill
  // inside its write call, which the kernel may end at any page, or a
  // reader during it, would find neither.
  const bool out_of_sight = f.reach > kReadersSight;
  // Behind a comment that hides the end record from libarchive, it reads
  // the entries one after another from the file's start and stops at the
  // first directory record: after an append it would see the old entries,
  // the replaced description among them. In a rewritten archive the
  // entries it reads that way are exactly the new archive's.
  const bool hidden_from_libarchive = f.end_record_span >= kLibarchiveSight;
  const Layout rewrite = f.shares_blocks ? Layout::Clone : Layout::Rewrite;
  if (for_seven_zip) {
    if (f.links > 1)
      return {Layout::Refuse, "has other hard links, which the rewrite 7-Zip needs here would split from it"};
    return {rewrite, {}};
  }
  // With other hard links, which a rename would split off, such an archive
  // is appended in one write call instead.
  if ((out_of_sight || hidden_from_libarchive) && f.links == 1) return {rewrite, {}};
  return {Layout::Append, {}};
}

}  // namespace quelt::pkzip
