#include "describe/archive_chooser.h"

#include "describe/dos_directory_source.h"
#include "platform/console/key_codes.h"
#include "toolkit/dir_list.h"
#include "toolkit/screen_writer.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"
#include "ui/slide_write.h"

namespace quelt::describe {

namespace {

using toolkit::Rect;

void DrawChooserScreen(Program& p) {
  auto& c = p.console;
  auto& vm = c.video();
  c.ClearScreen();
  toolkit::Fill(vm, 178, ui::kWhiteOnBlack);
  c.SetCursorShape(console::CursorShape::Hidden);
  toolkit::DrawBox(vm, Rect{17, 3, 63, 6}, ui::kDoubleLine, ui::kGreenOnBlack);
  ui::SlideWrite(c, 19, 4, ui::kWhiteOnBlack, "Choose The ZIP File in Which To Insert Your");
  ui::SlideWrite(c, 26, 5, ui::kWhiteOnBlack, "FILE_ID.DIZ Description File");
  toolkit::DrawBox(vm, Rect{26, 22, 54, 24}, ui::kDoubleLine, ui::kLightGreenOnBlack);
  toolkit::WriteCentred(vm, 23, ui::kWhiteOnBlack, "Press ESC to Quit");
  c.SetCursorShape(console::CursorShape::Underline);
  c.SetCursorShape(console::CursorShape::HalfBlock);
}

// Makes the noted directory current again when the run is over, however it
// ends. Browsing changes the current directory; the rest of Start works in
// the one the user started in. A failure to get back is not reported.
class CurrentDirectoryKept {
 public:
  explicit CurrentDirectoryKept(dos::Dos& dos) : dos_(dos), noted_(dos.CurrentDirectory()) {}
  ~CurrentDirectoryKept() { dos_.ChangeDirectory(noted_); }
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;

 private:
  dos::Dos& dos_;
  std::string noted_;
};

}  // namespace

void ChooseArchive(Program& p) {
  DrawChooserScreen(p);

  p.ArchiveQuit = false;
  p.ChosenArchive.clear();
  DosDirectorySource source(p.dos);
  toolkit::DirList list(p.toolkit, source);
  list.SetMask("*.ZIP");
  list.SetAttributes(toolkit::entry_attr::kAll);
  list.SetWindow(Rect{15, 9, 65, 19}, ui::kDoubleSidesSingleTop);
  list.SetColours(ui::kYellowOnBlack, ui::kWhiteOnBlue, ui::kRedOnLightGrey, ui::kRedOnBlack);
  list.SortByExtensionThenName(false);

  int end;
  {
    CurrentDirectoryKept kept(p.dos);
    end = list.Run();
  }

  list.RemoveWindow();
  const std::string path = list.HighlightedPath();
  p.ChosenArchive = path;
  if (end == keys::kEsc || p.ChosenArchive.empty() || end == keys::kF10) p.ArchiveQuit = true;
  // A path too long to hold would, cut, name another file: the archiver must
  // not run on it.
  if (path.size() > decltype(p.ChosenArchive)::kCapacity) p.ArchiveQuit = true;
  p.ChosenArchiveFile = p.ArchiveQuit ? std::nullopt : p.dos.IdentifyFile(p.ChosenArchive);
}

}  // namespace quelt::describe
