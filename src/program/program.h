#pragma once
// Everything one run of the program holds: the platform it runs on and the
// program-wide records of each subsystem. Every operation takes it; a test
// builds a fresh one over a headless console and a temporary drive.
#include <cstdint>
#include <optional>
#include <string>

#include "program/records/settings.h"
#include "program/records/description_lines.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/held_file.h"
#include "platform/base/fixed_text.h"
#include "toolkit/toolkit.h"

namespace quelt {

struct Program {
  Program(console::Console& c, dos::Dos& d) : console(c), dos(d), toolkit(c), startup_cursor(c.cursor()) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  console::Console& console;
  dos::Dos& dos;
  toolkit::Toolkit toolkit;
  // The cursor as the program found it, for the exit screen.
  console::CursorState startup_cursor;

  // Configuration
  config::Settings Settings;
  config::ConfigPathText ConfigPath;
  // Description workflow
  describe::DescriptionLines DescriptionLines;
  // The FILE_ID.DIZ the last save wrote, held: the archiver adds only that
  // very file, and while it is held its identity names no other.
  dos::HeldFile SavedDescription;
  // The whole path, however deep: the host has no 255-character limit, and
  // a cut path would name another file.
  std::string ChosenArchive;
  // The file the chosen entry named when the user chose it (nothing when no
  // file was chosen): the archiver runs only while ChosenArchive still names
  // that very file.
  std::optional<dos::FileIdentity> ChosenArchiveFile;
  // That file, held, so that a name that no longer names it can say where
  // it is now.
  dos::HeldFile ChosenArchiveHeld;
  bool ArchiveQuit = false;
  // Application shell
  std::uint8_t MenuChoice = 0;
};

}  // namespace quelt
