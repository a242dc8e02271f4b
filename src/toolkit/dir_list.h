#pragma once
// The directory list: a window listing the subdirectories and the files of a
// mask in one directory at a time, in columns, with a detail line for the
// highlighted entry and scroll bars. The user browses into subdirectories and
// ends the run by choosing a file or leaving.
//
// Layout inside the frame (its interior 49 columns by 9 rows): seven rows of
// entries in columns of 15 characters (three whole and the start of a
// fourth), a separator row, and the detail line. The close mark [■] and the
// zoom mark [↑] sit at the ends of the top border with the title between
// them; scroll bars run in the bottom and the right border.
#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/dir_list_model.h"
#include "toolkit/directory_source.h"
#include "toolkit/screen_writer.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace quelt::toolkit {

struct DirListColours {
  std::uint8_t frame = 14;
  std::uint8_t body = 31;  // the interior, and file entries
  std::uint8_t title = 116;
  std::uint8_t icons = 4;
  std::uint8_t directory = 23;
  std::uint8_t highlight = 79;
};

class DirList {
 public:
  static constexpr int kColumnWidth = 15;

  DirList(Toolkit& tk, DirectorySource& source) : tk_(tk), source_(source) {}
  DirList(const DirList&) = delete;
  DirList& operator=(const DirList&) = delete;
  // Removes the window if it is still open.
  ~DirList() = default;

  // The mask holds no directory part: the list starts in the source's
  // current directory.
  void SetMask(std::string mask) {
    mask_ = std::move(mask);
    loaded_ = false;
  }
  // The directory search's attribute set; with the directory bit the list
  // shows subdirectories too.
  void SetAttributes(std::uint8_t attrs) {
    attrs_ = attrs;
    loaded_ = false;
  }
  void SetWindow(const Rect& frame, int style) {
    frame_ = frame;
    style_ = style;
  }
  // On a monochrome display the interior and the entries keep the toolkit's
  // own attributes.
  void SetColours(std::uint8_t frame, std::uint8_t body, std::uint8_t title, std::uint8_t icons);
  // Reads the listing if it has not been read and orders it by extension,
  // then by name. A directory entered later is listed as the search finds it.
  void SortByExtensionThenName(bool ascending);

  // Opens the window (it stays open until RemoveWindow), highlights the first
  // entry and works the list until the user ends it. Returns the ending
  // code: 27 for ESC (and the close mark), 324 for F10, 13 for Enter on a
  // file, 523 for a double click on a file. Only a file entry is ever chosen.
  int Run();
  int end_code() const { return end_code_; }
  // The list's directory with the highlighted entry's name; empty for the
  // "No Files" placeholder.
  std::string HighlightedPath() const { return model_.HighlightedPath(); }
  // Restores the screen under the window.
  void RemoveWindow() { window_.reset(); }

  const DirListModel& model() const { return model_; }

 private:
  void Load();
  void OpenHighlighted();
  // Acts on a mouse event; returns the ending code when it ends the run.
  std::optional<int> Mouse(const Input& in);
  void Draw();
  void DrawEntries();
  void DrawDetail();
  void DrawScrollBars();

  Toolkit& tk_;
  DirectorySource& source_;
  std::string mask_ = "*.*";
  std::uint8_t attrs_ = entry_attr::kAll;
  Rect frame_{15, 9, 65, 19};
  int style_ = 1;
  DirListColours colours_;
  DirListModel model_;
  bool loaded_ = false;
  int end_code_ = 0;
  std::optional<Window> window_;
};

}  // namespace quelt::toolkit
