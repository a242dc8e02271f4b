#pragma once
// The directory list's state without its drawing: the listing of one
// directory (subdirectories, then the files of a mask), its order, and the
// highlighted entry on a page of columns. Keys act here, so their effect is
// tested without a screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/positions.h"
#include "toolkit/directory_source.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

// What the list does after a key, beyond moving the highlight.
enum class ListAction {
  None,           // not a key of the list, or the highlight stayed
  Moved,          // the highlight or the page moved
  OpenDirectory,  // Enter on a subdirectory: change into it
  Choose,         // Enter on a file: the run ends with it chosen
  Refuse,         // Enter where there is nothing to open or choose
  Leave,          // ESC or F10: the run ends without a choice
};

class DirListModel {
 public:
  static constexpr int kRows = 7;
  static constexpr int kWholeColumns = 3;
  // Columns drawn: the whole ones and a part of the next.
  static constexpr int kShownColumns = kWholeColumns + 1;
  // Entries of a page that show whole and can carry the highlight.
  static constexpr int kPage = kRows * kWholeColumns;

  static constexpr std::string_view kPlaceholderName = "No Files";
  static constexpr std::string_view kPlaceholderDetail = "No matching files found";

  // Reads the current directory of `source`: its subdirectories (entries
  // whose attribute is exactly "directory"; "." left out, ".." kept except
  // at the root), then the entries matching `mask` that are not directories,
  // with the read-only, hidden, system and archive bits of `attrs` allowed.
  // Subdirectories are listed only when `attrs` holds the directory bit.
  // The first entry is highlighted.
  void Load(DirectorySource& source, std::string_view mask, std::uint8_t attrs);
  // Orders the entries by extension, then by name, comparing character
  // codes; descending unless `ascending`. The first entry is highlighted.
  void SortByExtensionThenName(bool ascending);

  // The listed directory's full path, ending with a backslash.
  const std::string& directory() const { return directory_; }
  const std::vector<DirectoryEntry>& entries() const { return entries_; }
  int count() const { return CountOf(entries_); }
  // True when the directory had nothing to list and the one entry is the
  // "No Files" placeholder.
  bool placeholder() const { return placeholder_; }

  // Indices count from 0.
  int highlighted() const { return highlighted_; }
  int top() const { return top_; }
  const DirectoryEntry& highlighted_entry() const { return entries_[Offset(highlighted_)]; }
  bool highlighted_is_file() const { return !placeholder_ && !highlighted_entry().is_directory(); }
  // The directory plus the highlighted entry's name; empty for the placeholder.
  std::string HighlightedPath() const;

  // The entry index at a cell of the page's grid (column 0..3, row 0..6), or
  // -1 where no entry stands.
  int EntryAt(int column, int row) const;

  ListAction Key(int code);

  // Moves the highlight to entry `index` (clamped to the list), scrolling
  // by columns until it stands in a whole column.
  void Highlight(int index);

 private:
  void Step(int delta);
  void StepColumn(int columns);
  void FirstPage();
  void LastPage();
  int LastTop() const;
  void ScrollByColumnsToHighlight();

  std::string directory_;
  std::vector<DirectoryEntry> entries_;
  bool placeholder_ = false;
  int highlighted_ = 0;
  int top_ = 0;
};

// An entry's name before its first dot, and the at most three characters
// after that dot.
std::string_view NamePart(std::string_view name);
std::string_view ExtensionPart(std::string_view name);

}  // namespace quelt::toolkit
