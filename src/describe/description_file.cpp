#include "describe/description_file.h"

#include <array>
#include <string>

#include "program/records/description_lines.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/text_file.h"
#include "toolkit/two_tone_signal.h"

namespace quelt::describe {

namespace {

using dos::Check;
using dos::CodeLocation;

constexpr std::string_view kDefaultFirstLine = "Compose your FILE_ID.DIZ text here.";

constexpr CodeLocation kLoadOpen{0x13F0, 0x0062};
constexpr CodeLocation kLoadRead{0x13F0, 0x00A1};
constexpr CodeLocation kLoadClose{0x13F0, 0x00D4};
constexpr CodeLocation kSaveCreate{0x13F0, 0x011B};
constexpr CodeLocation kSaveWrite{0x13F0, 0x0166};
constexpr CodeLocation kSaveClose{0x13F0, 0x01B9};

}  // namespace

void ResetFirstLine(Program& p) { p.DescriptionLines[0] = kDefaultFirstLine; }

void LoadDescriptionFile(Program& p) {
  // Any entry of that name counts, a directory too: opening it then fails.
  dos::DirectorySearch search;
  if (!p.dos.finder.FindFirst(kDescriptionFileName, dos::kAnyAttribute, search)) return;
  dos::TextFile file(p.dos);
  // The files area is written by uploaders too: a link named FILE_ID.DIZ is
  // never read through (it could lead to any file this user may read) and
  // counts as no description, as does an entry gone since the search.
  const auto opened = file.OpenRead(kDescriptionFileName, dos::TextFile::Links::NotFollowed);
  if (!opened && opened.error() == dos::kFileNotFound) return;
  Check(opened, kLoadOpen, file);
  for (auto& buffer_line : p.DescriptionLines) buffer_line = Check(file.ReadLine(kDescriptionWidth), kLoadRead, file);
  Check(file.Close(), kLoadClose, file);
}

void SaveDescriptionFile(Program& p) {
  dos::TextFile file(p.dos);
  // A link of that name is replaced by a regular file; its target is never
  // written, and the new file takes nothing from it.
  Check(file.Create(kDescriptionFileName, io::LinkPolicy::ReplaceLink), kSaveCreate, file);
  for (const auto& line : p.DescriptionLines) {
    // An empty line leaves no trace in the file; the signal tells the user.
    if (line.empty())
      toolkit::TwoToneSignal(p.console);
    else
      Check(file.WriteLine(line), kSaveWrite, file);
  }
  Check(file.Close(), kSaveClose, file);
  p.SavedDescription = file.TakeWrittenFile();
}

}  // namespace quelt::describe
