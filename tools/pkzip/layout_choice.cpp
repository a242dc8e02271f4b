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
  const char* layout = for_seven_zip            ? "7-Zip would read the old archive after an append"
                       : out_of_sight           ? "its new central directory is too long to append safely"
                       : hidden_from_libarchive ? "its comment hides an appended end record from libarchive"
                                                : nullptr;
  if (layout == nullptr) return {Layout::Append, {}};
  // Written anew, an archive with other hard links would be split from
  // them by the rename; appended, its old end record would go out of sight
  // before the new one is in, or stay where libarchive reads the old
  // entries. It is refused, and the reason says which layout it is in.
  if (f.links > 1) return {Layout::Refuse, layout};
  return {f.shares_blocks ? Layout::Clone : Layout::Rewrite, {}};
}

}  // namespace quelt::pkzip
