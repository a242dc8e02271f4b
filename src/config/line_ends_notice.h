#pragma once
// QUELT.CFG is read by its CR LF line ends, so a file with Unix line ends
// (what printf, vim and nano write) reads as one line: the first setting
// holds the line feeds and the others are empty. Reading stays so, and the
// user is told at once, in one line, how to mend the file.
#include <string_view>

#include "program/records/settings.h"
#include "program/program.h"

namespace quelt::config {

inline constexpr std::string_view kUnixLineEndsAtStart =
    "QUELT.CFG has Unix line ends: mend it with unix2dos, or in Configure (F10)";
inline constexpr std::string_view kUnixLineEndsOnConfigScreen =
    "QUELT.CFG has Unix line ends: enter the fields anew, F10 saves CR LF";
// The configuration screen's row for it, between its two boxes.
inline constexpr int kUnixLineEndsRow = 16;

// True when a setting holds a line feed, which only a file with Unix line
// ends puts there (no field takes one from the keyboard).
bool SettingsHoldLineFeed(const Settings& s);

// Start: when the settings hold a line feed, the line in a box over the
// screen, until a key or a click.
void ReportUnixLineEndsAtStart(Program& p);

// The configuration screen: when the settings hold a line feed, the line on
// its row.
void DrawUnixLineEndsLine(Program& p);

}  // namespace quelt::config
