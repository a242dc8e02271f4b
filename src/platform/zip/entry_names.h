#pragma once
// Which names an entry of an archive goes by. Readers do not agree on one:
// a listing shows the central directory's name, unzip extracts under the
// local header's name, and unzip and 7-Zip both prefer an Info-ZIP Unicode
// Path extra field (0x7075) of either header to the plain name. An entry is
// taken to bear every one of these names, so that no reader finds an entry
// of a name the archiver and the program did not see.
#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/end_record_finder.h"
#include "platform/zip/zip_format.h"

namespace quelt::zip {

inline constexpr std::uint16_t kUnicodePathExtraTag = 0x7075;

// Names compare as DOS compares them: ASCII letters without regard to case,
// backslashes as separators and a leading "./" or "/" dropped, so
// "./file_id.diz", "/FILE_ID.DIZ" and "FILE_ID.DIZ" are one entry, as they
// extract to one path.
bool SameEntryName(std::string_view a, std::string_view b);

// The name a Unicode Path extra field among `extra` (a header's extra
// fields) gives, or empty. The field's check of the plain name is not
// asked for: a reader that skips it still extracts under the name.
std::string UnicodePathName(ByteView extra);
// The same name seen in place in `extra`.
std::string_view UnicodePathNameIn(ByteView extra);

// The names the local header `local` (its fixed part, name and as much of
// its extra fields as `local` holds) gives its entry.
std::vector<std::string> LocalHeaderNames(ByteView local);

// Whether a central record (its name and extra fields), or a local header
// as LocalHeaderNames takes it, names its entry `name`: the rules of
// EntryNamed, told in place, without a string made.
bool CentralRecordNamed(std::string_view record_name, ByteView extra, std::string_view name);
bool LocalHeaderNamed(ByteView local, std::string_view name);

// The whole of the local header that `local` begins (a span read of it),
// read again with `read` at `at` into `whole` when its extra fields go on
// past `local`; `local` itself when it is whole or no local header.
ByteView WholeLocalHeader(ByteView local, std::uint64_t at, const ReadAt& read, Bytes& whole);

// The local header's names, and the central Unicode Path name, of every
// record, into its `aliases`. `headers` holds each record's local header
// as ReadLocalHeaders read it; what it lacks of an extra field is read with
// `read`.
class LocalHeaders;
void AddAliases(ArchiveLayout& archive, const LocalHeaders& headers, const ReadAt& read);

// Whether the entry of `record` goes by `name`, under any of its names.
bool EntryNamed(const DirectoryRecord& record, std::string_view name);

}  // namespace quelt::zip
