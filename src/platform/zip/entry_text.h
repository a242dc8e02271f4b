#pragma once
// The first lines of an entry of an archive, read by the rules of a DOS text
// file (dos::LineReader), stored or deflated, as little of it as those lines
// need: the data is inflated a few KiB at a time and never beyond
// kMostEntryText bytes, whatever the entry claims to hold, so a crafted
// entry that would inflate to gigabytes costs no more than a plain one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/expected.h"
#include "platform/dos/drive.h"
#include "platform/zip/end_record_finder.h"

namespace quelt::zip {

// How much of an entry's text is read at most; what lies beyond reads as
// the text's end. Ten lines of a description take well under 1 KiB.
inline constexpr std::size_t kMostEntryText = 64 * 1024;

enum class EntryTextProblem {
  NoArchive,  // the file can't be read, is not the expected one, or is no ZIP archive
  NoEntry,    // no entry goes by the name
  Encrypted,  // the entry is encrypted
  Damaged,    // its header, its data or its check is wrong, or its method unknown
};
using EntryLines = Expected<std::vector<std::string>, EntryTextProblem>;

// The last record of the directory whose entry goes by `name` under any of
// its names (entry_names.h), or nothing. The last one is what extracting
// the whole archive leaves on the disk.
const DirectoryRecord* FindEntry(const ArchiveLayout& archive, std::string_view name);

// `lines` lines of `record`'s text, each cut to `width` characters (empty
// lines where the text ends first), its bytes read with `read`.
EntryLines ReadEntryLines(const ArchiveLayout& archive, const DirectoryRecord& record, const ReadAt& read,
                          std::size_t lines, std::size_t width);

// The same for the entry that goes by `name` in the archive `dos_path`
// names, when that is the file `expected` (where given) identifies.
EntryLines ReadArchiveEntryLines(const dos::Drive& drive, std::string_view dos_path,
                                 const std::optional<dos::FileIdentity>& expected, std::string_view name,
                                 std::size_t lines, std::size_t width);
// The same for an archive given by its host path, as a command line gives it.
EntryLines ReadHostArchiveEntryLines(const std::string& host_path, const std::optional<dos::FileIdentity>& expected,
                                     std::string_view name, std::size_t lines, std::size_t width);

}  // namespace quelt::zip
