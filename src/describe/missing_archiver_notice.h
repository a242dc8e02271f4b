#pragma once
// An ArchiverPath whose directory holds no archiver would show only after
// the description is typed, when F10 runs it. Start says so at once, before
// the chooser, in one line that names the archiver missing, the QUELT.CFG it
// came from and where to mend it; then Start goes on.
#include <string>
#include <string_view>

#include "config/config_search.h"
#include "program/program.h"

namespace quelt::describe {

// The line, at most one notice line long: `program` the archiver's DOS path,
// `config_path` the QUELT.CFG in use (empty for none) and where it was found.
// A path too long for the line keeps its end.
std::string MissingArchiverLine(std::string_view program, std::string_view config_path, config::ConfigPlace place);

// Start: when the archiver the settings name is not there, the line in a box
// over the screen, until a key or a click. Settings with Unix line ends have
// their own line, which says what is wrong with them.
void ReportMissingArchiverAtStart(Program& p);

}  // namespace quelt::describe
