#include "describe/archive_chooser.h"

#include "describe/dos_directory_source.h"
#include "platform/dos/dos_errors.h"
#include "platform/console/key_codes.h"
#include "toolkit/dir_list.h"
#include "toolkit/glyphs.h"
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
  toolkit::Fill(vm, toolkit::glyphs::kDarkShade, ui::kWhiteOnBlack);
  c.SetCursorShape(console::CursorShape::Hidden);
  toolkit::DrawBox(vm, Rect{17, 3, 63, 6}, ui::kDoubleLine, ui::kGreenOnBlack);
  ui::SlideWrite(c, 19, 4, ui::kWhiteOnBlack, "Choose The ZIP File in Which To Insert Your");
  ui::SlideWrite(c, 26, 5, ui::kWhiteOnBlack, "FILE_ID.DIZ Description File");
  toolkit::DrawBox(vm, Rect{26, 22, 54, 24}, ui::kDoubleLine, ui::kLightGreenOnBlack);
  toolkit::WriteCentred(vm, 23, ui::kWhiteOnBlack, "Press ESC to Quit");
  c.SetCursorShape(console::CursorShape::Underline);
  c.SetCursorShape(console::CursorShape::HalfBlock);
}

// Holds the directory the chooser started in and makes it current again,
// also when the run ends by an exception.
class StartDirectoryKept {
 public:
  explicit StartDirectoryKept(dos::Dos& dos)
      : dos_(dos), path_(dos.current_dir.Path()), held_result_(dos.current_dir.Hold(held_)) {}
  ~StartDirectoryKept() { GoBack(); }
  StartDirectoryKept(const StartDirectoryKept&) = delete;
  StartDirectoryKept& operator=(const StartDirectoryKept&) = delete;

  const dos::Result<>& held_result() const { return held_result_; }
  // Its DOS path when it was held.
  const std::string& path() const { return path_; }
  // The way back; only the first call goes back.
  dos::Result<> GoBack() {
    if (!gone_back_) back_result_ = dos_.current_dir.ReturnTo(held_);
    gone_back_ = true;
    return back_result_;
  }

 private:
  dos::Dos& dos_;
  std::string path_;
  dos::HeldDirectory held_;
  dos::Result<> held_result_;
  bool gone_back_ = false;
  dos::Result<> back_result_;
};

// Where the run stops when the directory the chooser started in can't be
// found, or can't be made current again.
constexpr dos::CodeLocation kNoteDirectory{0x1502, 0x0046};
constexpr dos::CodeLocation kReturnToDirectory{0x1502, 0x00B3};

// Ends the run when the directory Start began in can't be made current
// again, naming it and why.
void CheckWayBack(const dos::Result<>& back, const std::string& start_path) {
  if (back) return;
  const int error = back.error();
  const char* why = error == dos::kAccessDenied
                        ? "the directory Start began in may no longer be entered; nothing was written"
                        : "the directory Start began in has been removed; nothing was written";
  dos::RuntimeError(error, kReturnToDirectory, dos::RuntimeErrorExplanation(error, start_path, why));
}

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

  // Browsing changes the current directory; the rest of Start works in the
  // one the user started in. It is held by its identity, so going back never
  // lands in a directory that has taken its DOS name meanwhile; when it is
  // gone the command stops before anything is written.
  StartDirectoryKept started_in(p.dos);
  if (const auto& held = started_in.held_result(); !held)
    dos::RuntimeError(
        held.error(), kNoteDirectory,
        dos::RuntimeErrorExplanation(held.error(), "The current directory", p.dos.current_dir.WhyNotFound()));
  const int end = list.Run();
  // While the list's directory is still current: the file the chosen entry
  // named when it was listed.
  const std::string path = list.HighlightedPath();
  std::optional<dos::FileIdentity> chosen_file;
  dos::HeldFile held;
  if (!path.empty()) {
    const std::string name = list.model().highlighted_entry().name.str();
    chosen_file = source.ListedFile(name);
    // Held by its name in the list's directory, which is current: its full
    // path can already name another directory (a sibling that took its
    // alias), and the user is told where the archive is now.
    if (chosen_file) held.Hold(p.dos, name, *chosen_file);
  }
  const dos::Result<> back = started_in.GoBack();

  list.RemoveWindow();
  p.ChosenArchive = path;
  if (end == keys::kEsc || p.ChosenArchive.empty() || end == keys::kF10) p.ArchiveQuit = true;
  p.ChosenArchiveFile = p.ArchiveQuit ? std::nullopt : chosen_file;
  p.ChosenArchiveHeld = p.ArchiveQuit ? dos::HeldFile() : std::move(held);
  CheckWayBack(back, started_in.path());
}

}  // namespace quelt::describe
