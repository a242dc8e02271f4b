#pragma once
// How an update goes into an archive: appended after its end, written anew
// beside it and renamed over (copying the kept bytes, or cloning them where
// the file system shares blocks), or refused. Pure: the facts of the
// archive and the update in, the layout out, so each rule is tested alone.
#include <cstdint>
#include <string>

namespace quelt::pkzip {

enum class Layout { Append, Rewrite, Clone, Refuse };

struct LayoutFacts {
  bool has_entries = true;
  bool replaces_first_entry = false;  // the entry whose local header comes first
  // From the old end record to the new file's end: how far back from the
  // end a reader must look to find the old archive while the tail goes in.
  std::uint64_t reach = 0;
  std::uint64_t end_record_span = 22;  // the new end record and its comment
  std::uint64_t links = 1;             // hard links of the archive
  bool shares_blocks = false;          // the file system clones ranges of files
};

struct LayoutChoice {
  Layout layout = Layout::Append;
  std::string why;  // for a refusal, the layout that needs a rewrite, in words
};

// How far from a file's end unzip, zip -T and Python's zipfile look for the
// end record: the longest comment and the record itself.
inline constexpr std::uint64_t kReadersSight = 65536;
// libarchive reads the last 16 KiB and looks for the end record at every
// position but the first of them: the record and its comment must take
// less than 16 KiB.
inline constexpr std::uint64_t kLibarchiveSight = 16384;

LayoutChoice ChooseLayout(const LayoutFacts& facts);

}  // namespace quelt::pkzip
