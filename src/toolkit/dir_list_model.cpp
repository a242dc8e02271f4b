#include "toolkit/dir_list_model.h"

#include <algorithm>
#include <array>
#include <compare>
#include <vector>

#include "platform/console/key_codes.h"
#include "platform/base/dos_path_text.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

namespace {

// The root of a drive: nothing but "C:" before the last backslash.
bool IsRoot(std::string_view directory) {
  std::string_view d = directory;
  while (!d.empty() && d.back() == '\\') d.remove_suffix(1);
  return d.empty() || d.back() == ':';
}

constexpr std::uint8_t kFileBits =
    entry_attr::kReadOnly | entry_attr::kHidden | entry_attr::kSystem | entry_attr::kArchive;

// One fixed-size key per entry: the extension in three bytes, then the name
// part, both padded with NULs, which sort below every character, so "AB"
// comes before "ABC". Read as big-endian words, the key compares as its bytes
// compare by code. Four words hold any name of 12 characters whole; three
// hold a name part of up to nine, and the key is then 16 bytes, not 20.
template <std::size_t kWords>
struct SortKey {
  static constexpr std::size_t kNamePartBytes = kWords * 4 - 3;
  std::array<std::uint32_t, kWords> words{};
  std::uint32_t index = 0;
};

template <std::size_t kWords>
void SortByKeys(std::vector<DirectoryEntry>& entries, bool ascending) {
  using Key = SortKey<kWords>;
  std::vector<Key> keys(entries.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    std::array<unsigned char, kWords * 4> bytes{};
    const std::string_view name = entries[i].name;
    const std::string_view ext = ExtensionPart(name), part = NamePart(name).substr(0, Key::kNamePartBytes);
    std::copy(ext.begin(), ext.end(), bytes.begin());
    std::copy(part.begin(), part.end(), bytes.begin() + 3);
    for (std::size_t w = 0; w < kWords; ++w)
      for (std::size_t b = 0; b < 4; ++b) keys[i].words[w] = keys[i].words[w] << 8 | bytes[w * 4 + b];
    keys[i].index = i;
  }
  // Equal keys keep their listed order either way; with the index as the
  // last word the sort needs no buffer of its own.
  auto before = [ascending](const Key& a, const Key& b) {
    const auto order = a.words <=> b.words;
    if (order != 0) return ascending == (order < 0);
    return a.index < b.index;
  };
  std::sort(keys.begin(), keys.end(), before);
  // Entries copied into their places along the cycles of the order (they
  // hold their names in place), so no second array of entries is needed:
  // place i takes entry keys[i].index.
  constexpr std::uint32_t kPlaced = 0xFFFFFFFF;
  for (std::uint32_t start = 0; start < keys.size(); ++start) {
    if (keys[start].index == kPlaced || keys[start].index == start) continue;
    const DirectoryEntry held = entries[start];
    std::uint32_t place = start;
    while (keys[place].index != start) {
      const std::uint32_t from = keys[place].index;
      entries[place] = entries[from];
      keys[place].index = kPlaced;
      place = from;
    }
    entries[place] = held;
    keys[place].index = kPlaced;
  }
}

}  // namespace

std::string_view NamePart(std::string_view name) { return name.substr(0, name.find('.')); }

std::string_view ExtensionPart(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1, 3);
}

void DirListModel::Load(DirectorySource& source, std::string_view mask, std::uint8_t attrs) {
  directory_ = JoinDosPath(source.CurrentDirectory(), "");
  entries_.clear();
  entries_.shrink_to_fit();
  source.BeginListing(mask);
  if (attrs & entry_attr::kDirectory) {
    // Read in place and kept in place: the files the search finds as well
    // leave room for the files read next.
    source.ReadEntriesInto("*.*", attrs, entries_);
    const bool root = IsRoot(directory_);
    std::erase_if(entries_, [root](const DirectoryEntry& e) {
      // Only plain subdirectories: a hidden or system one stays out.
      return e.attr != entry_attr::kDirectory || e.name == "." || (e.name == ".." && root);
    });
  }
  const auto first_file = static_cast<std::ptrdiff_t>(entries_.size());
  source.ReadEntriesInto(mask, static_cast<std::uint8_t>(attrs & kFileBits), entries_);
  source.EndListing();
  // A directory named like a matching file is no file.
  entries_.erase(std::remove_if(entries_.begin() + first_file, entries_.end(),
                                [](const DirectoryEntry& e) {
                                  return (e.attr & (entry_attr::kDirectory | entry_attr::kVolumeLabel)) != 0;
                                }),
                 entries_.end());
  placeholder_ = entries_.empty();
  if (placeholder_) entries_.push_back(DirectoryEntry{kPlaceholderName, 0, 0, 0, 0});
  highlighted_ = 0;
  top_ = 0;
}

void DirListModel::SortByExtensionThenName(bool ascending) {
  if (!placeholder_) {
    // The smaller key when every name part fits it, as every 8.3 name's does:
    // the keys are the sort's whole cost in memory.
    std::size_t longest_part = 0;
    for (const DirectoryEntry& e : entries_) longest_part = std::max(longest_part, NamePart(e.name).size());
    if (longest_part <= SortKey<3>::kNamePartBytes)
      SortByKeys<3>(entries_, ascending);
    else
      SortByKeys<4>(entries_, ascending);
  }
  highlighted_ = 0;
  top_ = 0;
}

std::string DirListModel::HighlightedPath() const {
  if (placeholder_) return {};
  return directory_ + highlighted_entry().name.str();
}

int DirListModel::EntryAt(int column, int row) const {
  if (column < 0 || column >= kShownColumns || row < 0 || row >= kRows) return -1;
  int index = top_ + column * kRows + row;
  return index < count() ? index : -1;
}

int DirListModel::LastTop() const { return std::max(0, count() - kPage); }

void DirListModel::ScrollByColumnsToHighlight() {
  while (highlighted_ >= top_ + kPage) top_ += kRows;
  while (highlighted_ < top_) top_ -= kRows;
  top_ = std::clamp(top_, 0, LastTop());
}

void DirListModel::Step(int delta) {
  highlighted_ = std::clamp(highlighted_ + delta, 0, count() - 1);
  // Up and Down scroll by one entry at the page's first and last place.
  if (highlighted_ < top_) top_ = highlighted_;
  if (highlighted_ >= top_ + kPage) top_ = highlighted_ - kPage + 1;
}

void DirListModel::StepColumn(int columns) { Highlight(highlighted_ + columns * kRows); }

void DirListModel::Highlight(int index) {
  highlighted_ = std::clamp(index, 0, count() - 1);
  ScrollByColumnsToHighlight();
}

// Home and End change the page and keep the highlight's place on it where
// the page has an entry there.
void DirListModel::FirstPage() {
  int place = highlighted_ - top_;
  top_ = 0;
  highlighted_ = std::min(place, count() - 1);
}

void DirListModel::LastPage() {
  int place = highlighted_ - top_;
  top_ = LastTop();
  highlighted_ = std::min(top_ + place, count() - 1);
}

ListAction DirListModel::Key(int code) {
  int before_h = highlighted_, before_t = top_;
  switch (code) {
    case keys::kUp: Step(-1); break;
    case keys::kDown: Step(1); break;
    case keys::kLeft:
    case keys::kPgUp: StepColumn(-1); break;
    case keys::kRight:
    case keys::kPgDn: StepColumn(1); break;
    case keys::kHome: FirstPage(); break;
    case keys::kEnd: LastPage(); break;
    case keys::kCtrlPgUp: Highlight(0); break;
    case keys::kCtrlPgDn: Highlight(count() - 1); break;
    case keys::kEnter:
      if (placeholder_) return ListAction::Refuse;
      return highlighted_entry().is_directory() ? ListAction::OpenDirectory : ListAction::Choose;
    case keys::kEsc:
    case keys::kF10: return ListAction::Leave;
    default: return ListAction::None;
  }
  return highlighted_ != before_h || top_ != before_t ? ListAction::Moved : ListAction::None;
}

}  // namespace quelt::toolkit
