// A power loss at every moment of an update, in every layout, hard-linked
// archives included: a writer on the archiver's seam records each write,
// flush and commit, and the disk after a loss at a moment keeps what was
// flushed before it and, of the writes after the last flush, any subset,
// in any order, each possibly torn at sector boundaries or present only as
// the file's new size (zeros), as SQLite's crash tests model a disk. In
// each such state all four readers see the old archive or the new one, and
// the next run makes the new archive or refuses and leaves the file as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"
#include "platform/io/fd_io.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

constexpr std::size_t kSector = 512;

struct Event {
  enum Kind { Write, Flush, Commit } kind;
  ino_t file;
  std::uint64_t offset = 0;
  Bytes bytes;
};

ino_t InodeOf(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  return st.st_ino;
}

// Does what the plain writer does and records it.
class RecordingWriter : public ArchiveWriter {
 public:
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    events.push_back({Event::Write, InodeOf(fd), offset, Bytes(bytes.begin(), bytes.end())});
    return ArchiveWriter::Write(fd, offset, bytes);
  }
  int Flush(int fd) override {
    events.push_back({Event::Flush, InodeOf(fd), 0, {}});
    return ArchiveWriter::Flush(fd);
  }
  int Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length) override {
    Bytes b(static_cast<std::size_t>(length));
    std::size_t got = 0;
    io::ReadAllAt(from_fd, from, b.data(), b.size(), got);
    b.resize(got);
    events.push_back({Event::Write, InodeOf(to_fd), to, b});
    return ArchiveWriter::Copy(from_fd, from, to_fd, to, length);
  }
  // The routine flushes the new file before it renames it in, so from here
  // on the name may hold the new file, all of it.
  int Commit(io::Replacement& r) override {
    events.push_back({Event::Commit, InodeOf(r.fd()), 0, {}});
    return ArchiveWriter::Commit(r);
  }
  int CommitIfAbsent(io::Replacement& r) override {
    events.push_back({Event::Commit, InodeOf(r.fd()), 0, {}});
    return ArchiveWriter::CommitIfAbsent(r);
  }
  std::vector<Event> events;
};

void Apply(Bytes& image, std::uint64_t offset, const Bytes& bytes, std::size_t from, std::size_t to) {
  if (image.size() < offset + to) image.resize(static_cast<std::size_t>(offset + to), 0);
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
            image.begin() + static_cast<std::ptrdiff_t>(offset + from));
}

// The disk's images of the archive's name after a loss just before event
// `moment`, in `variants` random ways and the plain ones.
std::set<Bytes> ImagesAt(const std::vector<Event>& events, std::size_t moment, ino_t archive, const Bytes& old_bytes,
                         std::mt19937& random, int variants) {
  // Which file the name holds: the archive, or from a commit on (and at it,
  // either) the committed one, whose every write the commit flushed.
  std::vector<ino_t> candidates{archive};
  for (std::size_t i = 0; i < events.size() && i <= moment; ++i)
    if (events[i].kind == Event::Commit) {
      if (i < moment) candidates.clear();
      candidates.push_back(events[i].file);
    }
  std::set<Bytes> images;
  for (ino_t file : candidates) {
    bool committed = file != archive;
    Bytes durable = committed ? Bytes{} : old_bytes;
    std::vector<const Event*> pending;
    std::size_t end = committed ? events.size() : moment;
    for (std::size_t i = 0; i < end; ++i) {
      const Event& e = events[i];
      if (e.file != file) continue;
      if (e.kind == Event::Write) pending.push_back(&e);
      if (e.kind == Event::Flush || committed) {
        for (const Event* p : pending) Apply(durable, p->offset, p->bytes, 0, p->bytes.size());
        pending.clear();
      }
    }
    images.insert(durable);
    if (pending.empty()) continue;
    // All of them, all but the last, only the last.
    for (int plain = 0; plain < 3; ++plain) {
      Bytes image = durable;
      for (std::size_t i = 0; i < pending.size(); ++i) {
        bool kept = plain == 0 || (plain == 1 ? i + 1 < pending.size() : i + 1 == pending.size());
        if (kept) Apply(image, pending[i]->offset, pending[i]->bytes, 0, pending[i]->bytes.size());
      }
      images.insert(image);
    }
    for (int v = 0; v < variants; ++v) {
      Bytes image = durable;
      for (const Event* p : pending) {
        switch (random() % 4) {
          case 0: break;  // lost
          case 1: Apply(image, p->offset, p->bytes, 0, p->bytes.size()); break;
          case 2:  // the new size only: zeros where the data would be
            if (image.size() < p->offset + p->bytes.size())
              image.resize(static_cast<std::size_t>(p->offset + p->bytes.size()), 0);
            break;
          case 3:  // torn: some sectors of it
            for (std::size_t s = 0; s < p->bytes.size(); s += kSector)
              if (random() % 2) Apply(image, p->offset, p->bytes, s, std::min(p->bytes.size(), s + kSector));
            break;
        }
      }
      images.insert(image);
    }
  }
  return images;
}

struct Layout {
  const char* name;
  int entries;
  int diz_at;  // -1: none
  int comment;
  bool hard_linked;
};

class ArchivePowerLossTest : public ::testing::TestWithParam<Layout> {};

TEST_P(ArchivePowerLossTest, EveryReaderSeesTheOldOrTheNewArchiveAfterALossAtAnyMoment) {
  const Layout& l = GetParam();
  quelt::testing::TempDir dir;
  auto diz = dir.Write("FILE_ID.DIZ", "The new description\r\n");
  auto archive = dir.path() / "TEST.ZIP";
  ASSERT_EQ(MakeNumberedArchive(archive, l.entries, l.diz_at, l.comment), 0);
  if (l.hard_linked) {
    ASSERT_EQ(::link(archive.c_str(), (dir.path() / "LINK.ZIP").c_str()), 0);
  }
  const Bytes old_bytes = ReadBytes(archive);
  struct stat st {};
  ASSERT_EQ(::stat(archive.c_str(), &st), 0);
  auto request = [&](const fs::path& a) {
    return UpdateRequest{a.filename().string(), a.string(), {{"FILE_ID.DIZ", diz}}, {}, {}};
  };
  RecordingWriter recorder;
  UpdateResult done = AddToArchive(request(archive), recorder);
  const Bytes new_bytes = ReadBytes(archive);
  if (!done.has_value()) {
    // Refused: nothing was written anywhere.
    EXPECT_TRUE(l.hard_linked) << LinesOf(done).back();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(new_bytes, old_bytes);
    return;
  }
  std::map<Reader, std::string> old_views, new_views;
  auto probe = dir.path() / "PROBE.ZIP";
  WriteBytes(probe, old_bytes);
  for (Reader r : kAllReaders) old_views[r] = ReaderView(r, probe);
  for (Reader r : kAllReaders) new_views[r] = ReaderView(r, archive);

  std::mt19937 random(20261224);
  std::set<Bytes> images;
  for (std::size_t moment = 0; moment <= recorder.events.size(); ++moment)
    for (const Bytes& image : ImagesAt(recorder.events, moment, st.st_ino, old_bytes, random, 40)) images.insert(image);
  int states = 0, next_run_refused = 0;
  for (const Bytes& image : images) {
    if (image == old_bytes || image == new_bytes) continue;
    ++states;
    WriteBytes(probe, image);
    for (Reader r : kAllReaders) {
      std::string view = ReaderView(r, probe);
      EXPECT_TRUE(view == old_views[r] || view == new_views[r])
          << l.name << ": " << ReaderName(r) << " read " << view << " from " << image.size() << " bytes";
    }
    ArchiveWriter w;
    UpdateResult next = AddToArchive(request(probe), w);
    if (next.has_value()) {
      for (Reader r : kAllReaders)
        EXPECT_EQ(ReaderView(r, probe), new_views[r]) << l.name << ": " << ReaderName(r) << " after the next run";
    } else {
      ++next_run_refused;
      EXPECT_EQ(ReadBytes(probe), image) << l.name;
      std::printf("%s: %zu of %zu bytes; the next run: %s\n", l.name, image.size(), new_bytes.size(),
                  LinesOf(next).back().c_str());
    }
  }
  std::printf("%s: %zu events, %d states between the old and the new bytes, %d refused by the next run\n", l.name,
              recorder.events.size(), states, next_run_refused);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ArchivePowerLossTest,
    ::testing::Values(Layout{"Appended", 20, 10, 0, false}, Layout{"FirstReplaced", 20, 0, 0, false},
                      Layout{"NoEntries", 0, -1, 0, false}, Layout{"LongComment", 20, 10, 20000, false},
                      Layout{"LongDirectory", 3000, 1500, 0, false}, Layout{"AppendedHardLinked", 20, 10, 0, true},
                      Layout{"FirstReplacedHardLinked", 20, 0, 0, true},
                      Layout{"LongCommentHardLinked", 20, 10, 20000, true},
                      Layout{"LongDirectoryHardLinked", 3000, 1500, 0, true}),
    [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quelt::pkzip
