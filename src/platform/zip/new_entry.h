#pragma once
// One file made ready for the archive: its bytes deflated when that is
// smaller, stored otherwise, with its CRC-32 and modification time.
#include <string>

#include "platform/zip/zip_format.h"

namespace quelt::zip {

struct NewEntry {
  EntryFields fields;  // local_header_offset is set when the entry is placed
  Bytes data;          // what follows the local header
};

// `name` is the entry's name in the archive; `stamp` the file's time.
NewEntry MakeEntry(std::string name, const Bytes& contents, DosStamp stamp);

}  // namespace quelt::zip
