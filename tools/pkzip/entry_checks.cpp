/*
 * Goes through the directory records in order and stops at the first that clashes with a new name
 * or disagrees with its local header, so a failure names one entry.
 */
#include "pkzip/entry_checks.h"

#include <algorithm>

namespace quelt::pkzip {

Result<> CheckEntries(const ArchiveLayout& a, const std::vector<std::string>& new_names, const LocalHeaders& headers,
                      const ReadAt& read) {
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const DirectoryRecord& r = a.records[i];
    for (const std::string& n : new_names)
      if (SameEntryName(r.name, n + "/"))
        return Fail("holds a directory entry " + r.name + ", which the file " + n +
                    " would clash with on extraction; remove the directory entry first");
    // The header's fixed part and the name it should hold.
    const std::uint64_t at = LocalHeaderSpanOf(a, r).at;
    const ByteView head = headers.Of(i);
    if (head.size() < kLocalHeaderSize || !HasSignature(head, 0, kLocalHeaderSignature))
      return Fail("is damaged: the entry " + r.name + " has no local header at byte " + std::to_string(at));
    // Clipped to the bytes at hand: a header cut short gives a shorter name, which fails the
    // comparison below by its length.
    const ByteView name = head.subspan(kLocalHeaderSize, std::min(r.name.size(), head.size() - kLocalHeaderSize));
    // The stored length counts too: for a record a.txt, a header naming a.txt.bak agrees in the
    // first 5 bytes but says 9.
    if (Get16(head, 26) != r.name.size() || !std::equal(name.begin(), name.end(), r.name.begin(), r.name.end())) {
      const Bytes named = read(at + kLocalHeaderSize, Get16(head, 26));
      return Fail("is damaged: the local header at byte " + std::to_string(at) + " names " +
                  std::string(named.begin(), named.end()) + ", its directory record " + r.name);
    }
  }
  return {};
}

}  // namespace quelt::pkzip
