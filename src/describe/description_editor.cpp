#include "describe/description_editor.h"

#include "describe/archive_description.h"
#include "describe/archive_display_name.h"
#include "platform/console/key_codes.h"
#include "toolkit/glyphs.h"
#include "toolkit/line_store.h"
#include "toolkit/screen_writer.h"
#include "toolkit/text_area.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"

namespace quelt::describe {

namespace {

constexpr toolkit::Rect kHeaderBox{20, 2, 60, 5};
constexpr toolkit::Rect kFooterBox{26, 21, 54, 23};
constexpr toolkit::Rect kEditorBox{15, 7, 68, 19};
constexpr toolkit::Rect kTextAreaFrame{18, 8, 65, 18};

void BuildScreen(Program& p) {
  auto& vm = p.console.video();
  p.console.SetPointerVisible(false);
  toolkit::Fill(vm, toolkit::glyphs::kDarkShade, ui::kWhiteOnBlack);
  p.console.SetCursorShape(console::CursorShape::Underline);
  toolkit::DrawBox(vm, kHeaderBox, ui::kSingleLine, ui::kYellowOnBlue);
  toolkit::WriteCentred(vm, 3, ui::kWhiteOnBlue, "Enter the FILE_ID.DIZ Text for File");
  toolkit::WriteCentred(vm, 4, ui::kWhiteOnBlue, ArchiveDisplayName(p.ChosenArchive));
  toolkit::DrawBox(vm, kFooterBox, ui::kSingleLine, ui::kGreenOnBlue);
  toolkit::WriteCentred(vm, 22, ui::kYellowOnBlue, "Press F10 to Process");
  toolkit::DrawBox(vm, kEditorBox, ui::kSingleLine, ui::kGreenOnBlue);
}

// The text area's look: the input-field colours, focused while editing.
toolkit::TextAreaLook LookFor(bool colour) {
  return toolkit::TextAreaLook{ui::kDoubleLine, ui::kSingleLine, ui::FieldColoursFor(colour)};
}

// One pass: the screen built, the text edited until F10 or ESC. Returns the
// key that ended it.
int EditPass(Program& p) {
  BuildScreen(p);
  toolkit::BoundLines lines(p.DescriptionLines);
  toolkit::TextArea area(p.toolkit, lines, kTextAreaFrame, kDescriptionWidth, LookFor(p.console.colour()), keys::kF10);
  // F3: the chosen archive's own description in place of the text.
  area.OnLoadKey(keys::kF3, [&p] { return LoadArchiveDescription(p); });
  int key = area.Run();
  p.console.SetCursor(1, 20);
  return key;
}

}  // namespace

void EditDescription(Program& p) {
  // ESC ends only a pass; the screen is built again over the text as edited.
  while (!p.ArchiveQuit) {
    if (EditPass(p) != keys::kEsc) return;
  }
}

}  // namespace quelt::describe
