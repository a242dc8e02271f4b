#pragma once
// A directory tree in memory for the directory list's tests. Searches follow
// the DOS rules the list relies on: files are found when they carry no bit
// outside the asked set besides read-only and archive, directories only when
// the set holds the directory bit (and hidden or system ones only with those
// bits too). "." and ".." are returned below the root, as DOS returns them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/directory_source.h"

namespace quelt::testing {

using toolkit::DirectoryEntry;
namespace attr = toolkit::entry_attr;

class FakeDirectorySource : public toolkit::DirectorySource {
 public:
  // Directories by full path ("C:\", "C:\FILES"); each holds its entries in
  // search order. A subdirectory needs its own AddDirectory to be entered.
  void AddDirectory(const std::string& path) { tree_[path]; }
  void Add(const std::string& dir, const std::string& name, std::uint8_t a = attr::kArchive, std::uint64_t size = 0,
           std::uint16_t date = 0, std::uint16_t time = 0) {
    tree_[dir].push_back(DirectoryEntry{name, a, date, time, size});
  }
  void AddSubdirectory(const std::string& dir, const std::string& name, std::uint8_t extra = 0) {
    Add(dir, name, static_cast<std::uint8_t>(attr::kDirectory | extra));
    AddDirectory(Join(dir, name));
  }
  void SetCurrent(const std::string& path) { current_ = path; }
  // Entering this name fails, as a directory removed meanwhile would.
  void Refuse(const std::string& name) { refused_.insert(name); }

  std::vector<DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t attrs) override {
    ++reads;
    last_masks.emplace_back(mask);
    std::vector<DirectoryEntry> out;
    bool root = current_.size() == 3;
    if (!root && (attrs & attr::kDirectory) && mask == "*.*") {
      out.push_back(DirectoryEntry{".", attr::kDirectory, 0, 0, 0});
      out.push_back(DirectoryEntry{"..", attr::kDirectory, 0, 0, 0});
    }
    for (const DirectoryEntry& e : tree_[current_]) {
      std::uint8_t outside = static_cast<std::uint8_t>(e.attr & ~attrs & ~(attr::kReadOnly | attr::kArchive));
      if (outside != 0) continue;
      if (Matches(mask, e.name.str())) out.push_back(e);
    }
    return out;
  }

  bool Enter(std::string_view name) override {
    if (refused_.count(std::string(name))) return false;
    std::string target;
    if (name == "..") {
      auto cut = current_.rfind('\\');
      target = cut <= 2 ? current_.substr(0, 3) : current_.substr(0, cut);
    } else {
      target = Join(current_, std::string(name));
    }
    if (!tree_.count(target)) return false;
    current_ = target;
    return true;
  }

  std::string CurrentDirectory() override { return current_; }

  int reads = 0;
  std::vector<std::string> last_masks;

 private:
  static std::string Join(const std::string& dir, const std::string& name) {
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
  }
  // "*.*" takes everything, "*.EXT" an extension.
  static bool Matches(std::string_view mask, const std::string& name) {
    if (mask == "*.*") return true;
    auto dot = name.find('.');
    return mask.substr(0, 2) == "*." && dot != std::string::npos && name.substr(dot + 1) == mask.substr(2);
  }

  std::map<std::string, std::vector<DirectoryEntry>> tree_;
  std::string current_ = "C:\\";
  std::set<std::string> refused_;
};

}  // namespace quelt::testing
