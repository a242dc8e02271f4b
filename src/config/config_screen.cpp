#include "config/config_screen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "config/config_file.h"
#include "config/line_ends_notice.h"
#include "toolkit/field_manager.h"
#include "toolkit/glyphs.h"
#include "toolkit/picture_field.h"
#include "toolkit/screen_writer.h"
#include "toolkit/text_field.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"
#include "ui/start_notice.h"
#include "platform/base/positions.h"

namespace quelt::config {

namespace {

constexpr int kFieldColumn = 35;
constexpr int kPromptColumn = 24;
constexpr int kPromptRow = 13;
constexpr int kPathWidth = kPathFieldShown;
// What may be typed into a path field. A path loaded from QUELT.CFG that is
// longer is held whole: the field scrolls over it, and F10 saves it as it is.
constexpr int kPathLongest = kPathFieldLongest;
// Where the form says that a path typed past its field's end was cut: the
// row below the Unix line ends' one.
constexpr int kCutPathRow = kUnixLineEndsRow + 1;
constexpr toolkit::CharRange kAnyCharacter{32, 255};

// True when a directory search for the name, admitting every attribute,
// finds an entry: only then is there a file to load.
bool ConfigFileListed(Program& p) {
  if (p.ConfigPath.empty()) return false;
  dos::DirectorySearch search;
  return p.dos.finder.FindFirst(p.ConfigPath, dos::kAnyAttribute, search).has_value();
}

void DrawConfigScreen(Program& p) {
  auto& vm = p.console.video();
  toolkit::Fill(vm, toolkit::glyphs::kLightShade, ui::kWhiteOnBlack);
  toolkit::DrawTitledBox(vm, toolkit::Rect{15, 3, 65, 14}, ui::kDoubleLine,
                         toolkit::BoxColours{ui::kLightCyanOnBlue, ui::kWhiteOnBlue, ui::kYellowOnBlue},
                         " Configuration Screen ");
  toolkit::DrawBox(vm, toolkit::Rect{10, 19, 70, 21}, ui::kSingleLine, ui::kGreenOnBlue);
  toolkit::WriteCentred(vm, 20, ui::kWhiteOnBlue, "Press TAB to switch fields, F10 to save and ESC to quit");
}

std::unique_ptr<toolkit::TextField> PathField(int row, const std::string& path) {
  const int longest = std::max(kPathLongest, CountOf(path));
  return std::make_unique<toolkit::TextField>(kFieldColumn, row, kPathWidth, longest, kAnyCharacter, path);
}

// A path field whose typing ran past its end holds only the start of the
// path: F10 would save it in another directory, or fail to. The form keeps
// it, says so and goes on.
int CutPathField(Program& p, const toolkit::FieldManager& form) {
  for (int n : {1, 2}) {
    if (!form.field(n).editor().cut()) continue;
    const std::string line = std::string(n == 1 ? kProgramPathLabel : kArchiverPathLabel) + " is cut at " +
                             std::to_string(form.field(n).editor().longest_text()) +
                             " characters: shorten it, then F10";
    toolkit::WriteCentred(p.console.video(), kCutPathRow, ui::NoticeAttribute(p.toolkit.colour()), line);
    return n;
  }
  return 0;
}

template <typename F>
void AddField(toolkit::FieldManager& form, std::unique_ptr<F> field, std::string_view label, const char* prompt) {
  field->SetLabel(std::string(label));
  field->SetPrompt(kPromptColumn, kPromptRow, prompt);
  form.Add(std::move(field));
}

}  // namespace

void ShowConfigScreen(Program& p) {
  if (p.console.mouse_present()) p.console.SetPointerVisible(true);
  LocateConfig(p);
  if (ConfigFileListed(p)) LoadSettings(p);
  DrawConfigScreen(p);
  DrawUnixLineEndsLine(p);

  toolkit::FieldManager ConfigForm(p.toolkit);
  ConfigForm.SetControlKeys(toolkit::StandardControlKeys());
  ConfigForm.SetColours(ui::FieldColoursFor(p.toolkit.colour()));
  config::Settings& s = p.Settings;
  AddField(ConfigForm, PathField(5, s.ProgramPath), kProgramPathLabel, "Enter QUELT.EXE Path, 255 chars Max");
  AddField(ConfigForm, PathField(7, s.ArchiverPath), kArchiverPathLabel, "Enter PKZIP.EXE Path, 255 chars Max");
  AddField(ConfigForm,
           std::make_unique<toolkit::PictureField>(kFieldColumn, 9, "!", "YyNn", s.AuthenticityVerification.str()),
           "Y or N", "Enable Authenticity Verification?");
  AddField(ConfigForm,
           std::make_unique<toolkit::PictureField>(kFieldColumn, 11, "!", "YyNn", s.DefaultZipComment.str()), "Y or N",
           "Add a Default Zip Comment?");

  ConfigForm.SetFinishCheck([&p](const toolkit::FieldManager& form) { return CutPathField(p, form); });
  int FormResult = ConfigForm.Run();

  // The values shown when the form ended stay in Settings whichever key
  // ended it; only F10 writes them out.
  s.ProgramPath = ConfigForm.field(1).text();
  s.ArchiverPath = ConfigForm.field(2).text();
  s.AuthenticityVerification = ConfigForm.field(3).text();
  s.DefaultZipComment = ConfigForm.field(4).text();
  if (FormResult == toolkit::kFormFinished) SaveSettings(p);
}

}  // namespace quelt::config
