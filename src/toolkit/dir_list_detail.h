#pragma once
// The directory list's detail line for one entry: name, size or <DIR>,
// date, time and attribute letters.
#include <string>

#include "toolkit/directory_source.h"

namespace quelt::toolkit {

// "TEST.ZIP       12345 Jan 05,2024  9:07p RH A": the name left-aligned in
// 12 columns, the size (or "<DIR>") right-aligned in 8, a blank, the date as
// "Mmm dd,yyyy", a blank, the hour right-aligned in 2 with two-digit minutes
// and "a" or "p", a blank, and R, H, S, A or a blank for each of those bits.
// A size wider than 8 digits is shown whole.
std::string DetailLine(const DirectoryEntry& e);

}  // namespace quelt::toolkit
