/*
 * Fills the description buffer from the chosen archive, for the editor's load key.
 */
#include "describe/archive_description.h"

#include "platform/zip/entry_text.h"
#include "program/records/description_lines.h"
#include "toolkit/beep.h"

namespace quelt::describe {

bool LoadArchiveDescription(Program& p) {
  const zip::EntryLines text = zip::ReadArchiveEntryLines(
      p.dos, p.ChosenArchive, p.ChosenArchiveFile, kDescriptionFileName, kDescriptionLineCount, kDescriptionWidth);
  if (!text) {
    toolkit::Beep(p.console);
    return false;
  }
  // The read is complete before the first line changes, so a failure leaves no half-replaced text.
  for (std::size_t i = 0; i < p.DescriptionLines.size(); ++i) p.DescriptionLines[i] = (*text)[i];
  return true;
}

}  // namespace quelt::describe
