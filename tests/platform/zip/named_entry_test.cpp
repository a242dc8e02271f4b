// The entry that goes by a name, found by a walk over the directory's bytes
// that reads only the local headers that could still change the choice:
// the same choice as the listed archive with every local header's names,
// on archives whose headers give their entries other names.
#include "platform/zip/named_entry.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/io/fd_io.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/entry_text.h"
#include "platform/zip/file_window.h"
#include "platform/zip/zip_members.h"

namespace quelt::zip {
namespace {

struct Case {
  const char* what;
  std::vector<Member> members;
  std::optional<std::size_t> chosen;  // the member whose entry is FILE_ID.DIZ
  std::string prefix = {};
};

std::vector<Case> Cases() {
  const Member a{.name = "A.TXT", .data = "a\r\n"};
  const Member b{.name = "B.TXT", .data = "b\r\n"};
  const Member diz{.name = "FILE_ID.DIZ", .data = "d\r\n"};
  const Member local_only{.name = "C.TXT", .data = "c\r\n", .local_name = "file_id.diz"};
  const Member local_unicode{.name = "E.TXT", .data = "e\r\n", .local_unicode = "FILE_ID.DIZ"};
  // More records than one batch of local headers takes, the one named by
  // its local header alone in the first batch read last or in the last.
  auto many = [&](std::size_t named_at) {
    std::vector<Member> m{diz};
    for (std::size_t i = 1; i < 9000; ++i) {
      std::string name = std::to_string(i);
      name.append(".TXT");
      m.push_back({.name = name, .data = "m\r\n"});
    }
    m[named_at] = local_only;
    return m;
  };
  return {
      {"of many, named early by its local header", many(100), 100},
      {"of many, named late by its local header", many(8990), 8990},
      {"named last", {a, b, diz}, 2},
      {"named first", {diz, a, b}, 0},
      {"no such entry", {a, b}, std::nullopt},
      {"a later entry named by its local header", {a, diz, b, local_only, b}, 3},
      {"an earlier entry named by its local header", {local_only, a, diz, b}, 2},
      {"named by a local Unicode Path only", {diz, a, local_unicode, b}, 2},
      {"named by a central Unicode Path only",
       {local_only, {.name = "F.TXT", .data = "f\r\n", .central_unicode = "./File_Id.Diz"}, a},
       1},
      {"the local Unicode Path beyond the span read first",
       {diz, {.name = "G.TXT", .data = "g\r\n", .local_unicode = "FILE_ID.DIZ", .local_padding = 300}, a},
       1},
      {"a local header without its signature names nothing",
       {diz, {.name = "H.TXT", .data = "h\r\n", .local_name = "FILE_ID.DIZ", .broken_local_signature = true}},
       0},
      {"the offset in a Zip64 field",
       {diz, a, {.name = "I.TXT", .data = "i\r\n", .local_name = "/FILE_ID.DIZ", .zip64_offset = true}, b},
       2},
      {"of two later ones, the last", {diz, local_only, a, local_unicode, b}, 3},
      {"after data in front of the archive", {a, diz, local_only, b}, 2, std::string(1000, 'M')},
      {"the one entry, named by its local header alone", {local_only}, 0},
  };
}

class File {
 public:
  explicit File(const std::string& bytes) : fd_(::memfd_create("archive", MFD_CLOEXEC)) {
    if (fd_ < 0 || io::WriteAll(fd_, bytes.data(), bytes.size()) != 0) std::abort();
    size_ = bytes.size();
  }
  ~File() { ::close(fd_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  ReadAt Reader() const {
    return [this](std::uint64_t offset, std::size_t n) {
      Bytes out(n);
      std::size_t got = 0;
      io::ReadAllAt(fd_, offset, out.data(), n, got);
      out.resize(got);
      return out;
    };
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

TEST(NamedEntryTest, ChoosesAsTheListedArchiveWithItsLocalNamesDoes) {
  for (const Case& c : Cases()) {
    const File file(Archive(c.members, c.prefix));
    const ReadAt read = file.Reader();
    // Listed, every local header's names added, the last record named.
    FoundArchive listed = FindArchiveEnd(file.size(), read);
    ASSERT_TRUE(listed.archive) << c.what;
    ArchiveLayout& full = *listed.archive;
    ASSERT_EQ(full.records.size(), c.members.size()) << c.what;
    EXPECT_EQ(full.frame_shift, c.prefix.size()) << c.what;
    AddAliases(full, ReadLocalHeaders(file.fd(), full), read);
    const DirectoryRecord* by_list = FindEntry(full, "FILE_ID.DIZ");
    // Unlisted, walked in place.
    const ReadInto read_into = CopyingInto(read);
    const FoundArchive unlisted = FindArchiveEnd(file.size(), read, read_into, RecordList::Unlisted);
    ASSERT_TRUE(unlisted.archive) << c.what;
    EXPECT_TRUE(unlisted.archive->records.empty()) << c.what;
    EXPECT_EQ(unlisted.archive->directory, full.directory) << c.what;
    const auto by_walk = FindNamedEntry(file.fd(), *unlisted.archive, "FILE_ID.DIZ", read);

    if (!c.chosen) {
      EXPECT_EQ(by_list, nullptr) << c.what;
      EXPECT_FALSE(by_walk) << c.what;
      continue;
    }
    ASSERT_NE(by_list, nullptr) << c.what;
    ASSERT_TRUE(by_walk) << c.what;
    EXPECT_EQ(by_list->at, full.records[*c.chosen].at) << c.what;
    EXPECT_EQ(by_walk->at, by_list->at) << c.what;
    EXPECT_EQ(by_walk->local_header_offset, by_list->local_header_offset) << c.what;
    EXPECT_EQ(by_walk->name, by_list->name) << c.what;
    // And its text is the chosen member's.
    const auto lines = ReadEntryLines(*unlisted.archive, *by_walk, read, 1, 45);
    ASSERT_TRUE(lines) << c.what;
    EXPECT_EQ((*lines)[0] + "\r\n", c.members[*c.chosen].data) << c.what;
  }
}

}  // namespace
}  // namespace quelt::zip
