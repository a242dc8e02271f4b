#pragma once
// The configuration file: its search along the current directory and PATH,
// reading it into Settings and writing Settings back.
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "program/program.h"

namespace quelt::config {

// The full path of the QUELT.CFG the search finds, or nothing.
std::optional<std::string> FindConfig(dos::Dos& dos);
// Searches QUELT.CFG; ConfigPath becomes its full path, or empty.
void LocateConfig(Program& p);
// Searches QUELT.CFG; runs the configuration screen when there is none.
void EnsureConfig(Program& p);
// Reads the file ConfigPath names into Settings.
void LoadSettings(Program& p);
// Writes Settings to ProgramPath\QUELT.CFG.
void SaveSettings(Program& p);

}  // namespace quelt::config
