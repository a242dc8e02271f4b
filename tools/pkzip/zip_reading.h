#pragma once
// The ZIP layout this archiver reads and appends to: the records, the search
// for an archive's end, the local headers, the entry names and the tail it
// appends. They live below the archiver, shared with the program, which
// reads archives by the same rules; here their names are the archiver's own.
#include "platform/zip/archive_tail.h"
#include "platform/zip/end_record_finder.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/file_window.h"
#include "platform/zip/local_headers.h"
#include "platform/zip/new_entry.h"
#include "platform/zip/signature_scan.h"
#include "platform/zip/zip_format.h"

namespace quelt::pkzip {
using namespace quelt::zip;  // NOLINT(google-build-using-namespace)
}  // namespace quelt::pkzip
