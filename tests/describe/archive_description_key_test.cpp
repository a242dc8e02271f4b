// F3 in the description editor, headless: the chosen archive's FILE_ID.DIZ
// in place of the text, taken as on opening (cursor on line 1, column 1,
// overtype), or the toolkit's beep with the text, the cursor and the
// archive as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describe/description_editor.h"
#include "platform/console/key_codes.h"
#include "platform/zip/archive_tail.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

constexpr const char* kFirstLine = "Compose your FILE_ID.DIZ text here.";
const console::Tone kBeep{2000, 100};

// An archive of these entries, stored or deflated as is smaller.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<zip::NewEntry> made;
  for (const auto& [name, text] : entries)
    made.push_back(zip::MakeEntry(name, zip::Bytes(text.begin(), text.end()), {}));
  const zip::ArchiveTail tail = zip::BuildTail(zip::ArchiveLayout{}, 0, std::move(made), false);
  std::string bytes(tail.body.begin(), tail.body.end());
  return bytes + std::string(tail.end_record.begin(), tail.end_record.end());
}

struct Case {
  const char* what;
  std::string archive;  // its bytes
  bool swapped;         // another file put under the chosen name after the choice
  bool loads;
};

std::vector<std::string> LinesOf(Program& p) {
  std::vector<std::string> lines;
  for (const auto& l : p.DescriptionLines) lines.push_back(l.str());
  return lines;
}

// The editor opened on these lines, Q typed, F10: what F3 then Q must give.
std::vector<std::string> OpenedWith(const std::vector<std::string>& lines) {
  testing::TestProgram t;
  for (std::size_t i = 0; i < lines.size(); ++i) t.p().DescriptionLines[i] = lines[i];
  t.console.Type("Q").PushKey(keys::kF10);
  EditDescription(t.p());
  return LinesOf(t.p());
}

TEST(ArchiveDescriptionKeyTest, LoadsTheArchivesDescriptionOrBeepsAndChangesNothing) {
  const std::string text = "From the archive\r\n" + std::string(50, 'w') + "\r\n";
  const std::string good = Archive({{"README.TXT", std::string(300, 'r')}, {"file_id.diz", text}});
  // As FILE_ID.DIZ on the disk gives them: the long line cut to 45.
  const std::vector<std::string> opened = OpenedWith({"From the archive", std::string(45, 'w')});
  for (const Case& c : std::vector<Case>{
           {"lower-case entry, its long line cut to 45", good, false, true},
           {"no description", Archive({{"README.TXT", "x"}}), false, false},
           {"not an archive", "not a zip at all", false, false},
           {"another file under the chosen name", good, true, false},
       }) {
    testing::TestProgram t;
    t.drive.Write("UPLOAD.ZIP", c.archive);
    t.p().DescriptionLines[0] = kFirstLine;
    t.p().ChosenArchive = "UPLOAD.ZIP";
    t.p().ChosenArchiveFile = t.p().dos.IdentifyFile("UPLOAD.ZIP");
    if (c.swapped) {
      std::filesystem::rename(t.drive.path() / "UPLOAD.ZIP", t.drive.path() / "OLD.ZIP");
      t.drive.Write("UPLOAD.ZIP", c.archive);
    }
    const auto before = t.drive.Read("UPLOAD.ZIP");
    t.console.PushKeys({keys::kEnd, keys::kF3}).Type("Q").PushKey(keys::kF10);
    EditDescription(t.p());
    bool beeped = false;
    for (const auto& played : t.console.tones()) beeped = beeped || played.tone == kBeep;
    EXPECT_EQ(t.drive.Read("UPLOAD.ZIP"), before) << c.what;
    EXPECT_EQ(beeped, !c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(LinesOf(t.p()), opened) << c.what;
    } else {
      // The cursor stayed at the end of line 1: the Q went there.
      std::vector<std::string> unchanged(kDescriptionLineCount);
      unchanged[0] = std::string(kFirstLine) + "Q";
      EXPECT_EQ(LinesOf(t.p()), unchanged) << c.what;
    }
  }
}

}  // namespace
}  // namespace quelt::describe
