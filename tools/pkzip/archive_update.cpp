#include "pkzip/archive_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <new>

#include "pkzip/archive_tail.h"
#include "pkzip/block_copy.h"
#include "pkzip/end_record_finder.h"
#include "pkzip/entry_checks.h"
#include "pkzip/layout_choice.h"
#include "pkzip/rewrite_plan.h"
#include "pkzip/new_entry.h"
#include "platform/io/fd_io.h"
#include "platform/io/unique_fd.h"

namespace quelt::pkzip {
namespace {

// Files are deflated in memory; a description is a few hundred bytes.
constexpr std::uint64_t kLargestFile = 1ull << 30;

std::string Reason(int error) { return std::strerror(error); }

using Fd = io::UniqueFd;

ReadAt ReaderOf(int fd) {
  return [fd](std::uint64_t offset, std::size_t n) {
    // A read error reads as the end of the file: what was read is all there is.
    Bytes b(n);
    std::size_t got = 0;
    io::ReadAllAt(fd, offset, b.data(), n, got);
    b.resize(got);
    return b;
  };
}

// Reads one file to add; an error line when it cannot. The file is opened
// without waiting, so a named pipe or a device is refused at once rather
// than waited on.
std::optional<std::string> ReadEntry(const FileToAdd& f, std::vector<NewEntry>& out) {
  Fd fd(::open(f.host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return f.name + ": cannot be read: " + Reason(errno);
  if (S_ISDIR(st.st_mode)) return f.name + ": is a directory, not a file";
  if (!S_ISREG(st.st_mode)) return f.name + ": is not a regular file";
  if (static_cast<std::uint64_t>(st.st_size) > kLargestFile)
    return f.name + ": is larger than 1 GiB, too large to add here";
  Bytes contents(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  if (int err = io::ReadAll(fd.get(), contents.data(), contents.size(), done))
    return f.name + ": cannot be read: " + Reason(err);
  contents.resize(done);
  out.push_back(MakeEntry(f.name, contents, dos::PackTimestamp(st.st_mtime)));
  return std::nullopt;
}

std::vector<std::string> Report(const std::vector<NewEntry>& entries, const ArchiveTail& tail) {
  std::vector<std::string> lines;
  for (const NewEntry& e : entries) {
    bool replaced = false;
    for (const std::string& r : tail.replaced) replaced = replaced || SameEntryName(r, e.fields.name);
    int saved = e.fields.size == 0 ? 0 : static_cast<int>(100 - (e.fields.compressed_size * 100) / e.fields.size);
    lines.push_back(std::string(replaced ? "Updating: " : "  Adding: ") + e.fields.name + "  " +
                    (e.fields.method == 8 ? "Deflating" : "Storing") + " (" + std::to_string(saved) + "%), done.");
  }
  return lines;
}

UpdateResult Refused(const UpdateRequest& r, const std::string& why) {
  return UpdateResult{false, {"pkzip: " + r.archive_label + " " + why + "; it was left unchanged."}};
}

// Writes the tail after `base`; on a failure cuts the file back to `base`.
// While the old end record stays within readers' sight of the file's end,
// the tail goes in with a hole of zeros where the new end record's signature
// goes, is flushed, and only then gets the signature: no reader finds the
// new end record before all it describes is on the disk, even after a power
// loss. A tail that would push the old end record out of sight is written
// in one write call, the new end record whole, then flushed: there is no
// moment between two calls in which a kill leaves neither end record
// findable.
// 0, or the errno of the failure.
int WriteTail(int fd, std::uint64_t base, std::uint64_t old_end_record_at, const ArchiveTail& tail, ArchiveWriter& w,
              bool& cut_failed) {
  const std::uint64_t end_at = base + tail.body.size();
  const std::uint64_t new_size = end_at + tail.end_record.size();
  Bytes all = tail.body;
  all.insert(all.end(), tail.end_record.begin(), tail.end_record.end());
  int err = 0;
  if (new_size - old_end_record_at <= kReadersSight) {
    std::fill_n(all.begin() + static_cast<std::ptrdiff_t>(tail.body.size()), 4, 0);
    err = w.Write(fd, base, all);
    if (err == 0) err = w.Flush(fd);
    // The signature is not flushed after it: a kill can't lose it (it is in
    // the page cache), and a power loss that does leaves the old archive,
    // still in sight, with everything else of the tail on the disk behind
    // it, which the next run proves byte for byte (a missing or partly
    // written signature included) and cuts. The archive reads whole at
    // every moment; only the update itself may be lost to a power loss
    // right after the run, as any write not yet flushed.
    if (err == 0) err = w.Write(fd, end_at, ByteView(tail.end_record).first(4));
  } else {
    err = w.Write(fd, base, all);
    if (err == 0) err = w.Flush(fd);
  }
  if (err != 0) cut_failed = ::ftruncate(fd, static_cast<off_t>(base)) != 0 || ::fdatasync(fd) != 0;
  return err;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether an entry replaces the archive's first entry, the one whose local
// header comes first in the file.
bool ReplacesFirstEntry(const ArchiveLayout& a, const std::vector<NewEntry>& entries) {
  if (a.records.empty()) return false;
  const DirectoryRecord* first = &a.records.front();
  for (const DirectoryRecord& r : a.records)
    if (r.local_header_offset < first->local_header_offset) first = &r;
  return std::any_of(entries.begin(), entries.end(),
                     [&](const NewEntry& e) { return SameEntryName(e.fields.name, first->name); });
}

// The rewritten archive while it is written: a file without a name, so a
// killed run leaves nothing behind, given a hidden name only to be renamed
// over the archive. Where the file system has no unnamed files, it has the
// hidden name from the start.
class TempFile {
 public:
  explicit TempFile(const std::string& dir) : dir_(dir) {
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    name_ = (std::filesystem::path(dir) / ".pkzip-XXXXXX").string();
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ < 0) name_.clear();
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  // Puts the file at `target` in one rename: 0, or an errno value.
  int RenameOver(const std::string& target) {
    if (name_.empty()) {
      std::string hidden = (std::filesystem::path(dir_) / ".pkzip-").string() + std::to_string(::getpid());
      for (int i = 0; name_.empty(); ++i) {
        std::string candidate = hidden + "-" + std::to_string(i);
        if (::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd_)).c_str(), AT_FDCWD, candidate.c_str(),
                     AT_SYMLINK_FOLLOW) == 0)
          name_ = candidate;
        else if (errno != EEXIST || i > 100)
          return errno;
      }
    }
    if (::rename(name_.c_str(), target.c_str()) != 0) return errno;
    name_.clear();
    return 0;
  }

 private:
  std::string dir_;
  std::string name_;
  int fd_ = -1;
};

std::string DirectoryOf(const std::string& path) {
  std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : ".";
}

void FlushDirectory(const std::string& dir) {
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
}

// The archive written anew beside itself, without the replaced entries and
// the old directory and end records, and renamed over the old one once it is
// on the disk: at every moment the name holds the old archive or the new
// one, after a kill or a power loss. Every other byte is copied as it is;
// only the local header offsets of the entries after a removed one change.
UpdateResult RewriteArchive(const UpdateRequest& r, int fd, const struct stat& st, const FoundArchive& found,
                            std::vector<NewEntry> entries, ArchiveWriter& w) {
  const ArchiveLayout& a = *found.archive;
  std::vector<NewEntry> reported = entries;
  const RewritePlan plan = PlanRewrite(a, found.append_at, std::move(entries), ReaderOf(fd));
  if (!plan.problem.empty()) return Refused(r, plan.problem);
  const ArchiveTail& tail = plan.tail;

  TempFile temp(DirectoryOf(r.archive_path));
  if (temp.fd() < 0) return Refused(r, "cannot be rewritten: no temporary file: " + Reason(errno));
  if (::fchown(temp.fd(), st.st_uid, st.st_gid) != 0)
    return Refused(r, "cannot be rewritten with its owner and group kept: " + Reason(errno));
  if (::fchmod(temp.fd(), st.st_mode & 07777) != 0)
    return Refused(r, "cannot be rewritten with its mode kept: " + Reason(errno));
  int err = CopyRanges(fd, temp.fd(), plan.kept, w);
  for (const RewritePlan::Piece& piece : plan.written)
    if (err == 0) err = w.Write(temp.fd(), piece.at, piece.bytes);
  if (err == 0) err = w.Flush(temp.fd());
  // The access time stays; the modification time is the update's, as on
  // the append path.
  struct timespec times[2] = {st.st_atim, {0, UTIME_OMIT}};
  if (err == 0 && ::futimens(temp.fd(), times) != 0) err = errno;
  if (err == 0) err = temp.RenameOver(r.archive_path);
  if (err == ENOSPC)
    return Refused(r, "could not be rewritten: " + Reason(err) + " (the rewrite needs " + std::to_string(plan.size) +
                          " bytes free beside it)");
  if (err != 0) return Refused(r, "could not be rewritten: " + Reason(err));
  FlushDirectory(DirectoryOf(r.archive_path));
  std::vector<std::string> lines;
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  return UpdateResult{true, lines};
}

enum class Opened { Done, Missing, Retry };

// Updates the archive at its path, once it is locked and still the file
// the path names (a run that rewrote it may have renamed a new one there).
Opened UpdateExisting(const UpdateRequest& r, const std::vector<NewEntry>& new_entries, ArchiveWriter& w,
                      UpdateResult& result) {
  Fd fd(::open(r.archive_path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0 && errno == ENOENT) return Opened::Missing;
  if (fd.get() < 0) {
    result = Refused(r, "cannot be opened for writing: " + Reason(errno));
    return Opened::Done;
  }
  // Two runs on one archive would append over each other.
  if (::flock(fd.get(), LOCK_EX) != 0) {
    result = Refused(r, "cannot be locked: " + Reason(errno));
    return Opened::Done;
  }
  struct stat st {
  }, named{};
  if (::fstat(fd.get(), &st) != 0) {
    result = Refused(r, "cannot be examined: " + Reason(errno));
    return Opened::Done;
  }
  if (::stat(r.archive_path.c_str(), &named) != 0 || !SameFile(st, named)) return Opened::Retry;
  if (!S_ISREG(st.st_mode)) {
    result = Refused(r, "is not a regular file");
    return Opened::Done;
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  ReadAt read = ReaderOf(fd.get());

  FoundArchive found = FindArchiveEnd(size, read);
  if (!found.archive) {
    result = Refused(r, found.problem);
    return Opened::Done;
  }
  const ArchiveLayout& archive = *found.archive;
  std::vector<std::string> new_names;
  for (const NewEntry& e : new_entries) new_names.push_back(e.fields.name);
  PrefetchLocalHeaders(fd.get(), archive);
  if (auto why = CheckEntries(archive, new_names, read)) {
    result = Refused(r, *why);
    return Opened::Done;
  }
  std::vector<NewEntry> entries = new_entries;
  // Everything is built before the first byte of the file changes.
  std::vector<NewEntry> reported = entries;
  ArchiveTail tail = BuildTail(archive, found.append_at, entries);
  const std::uint64_t new_size = found.append_at + tail.body.size() + tail.end_record.size();
  LayoutFacts facts;
  facts.has_entries = !archive.records.empty();
  facts.replaces_first_entry = ReplacesFirstEntry(archive, entries);
  facts.reach = new_size - archive.end_record_at;
  facts.end_record_span = tail.end_record.size();
  facts.links = st.st_nlink;
  facts.shares_blocks = SharesBlocks(fd.get());
  const LayoutChoice choice = ChooseLayout(facts);
  if (choice.layout == Layout::Refuse) {
    result = Refused(r, choice.why);
    return Opened::Done;
  }
  if (choice.layout != Layout::Append) {
    result = RewriteArchive(r, fd.get(), st, found, std::move(entries), w);
    return Opened::Done;
  }
  std::vector<std::string> lines;
  if (found.unfinished_tail > 0) {
    if (::ftruncate(fd.get(), static_cast<off_t>(found.append_at)) != 0 || ::fdatasync(fd.get()) != 0) {
      result = Refused(r, "keeps what an interrupted update left, which cannot be removed: " + Reason(errno));
      return Opened::Done;
    }
    lines.push_back("pkzip: removed the " + std::to_string(found.unfinished_tail) +
                    " bytes an interrupted update had left at the end of " + r.archive_label + ".");
  }
  bool cut_failed = false;
  if (int err = WriteTail(fd.get(), found.append_at, archive.end_record_at, tail, w, cut_failed); err != 0) {
    lines.push_back("pkzip: " + r.archive_label + " could not be written: " + Reason(err) +
                    (cut_failed ? "; the partial update could not be removed, the next run removes it."
                                : "; it was left as it was."));
    result = UpdateResult{false, lines};
    return Opened::Done;
  }
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  result = UpdateResult{true, lines};
  return Opened::Done;
}

// A new archive is written whole under no name and only then linked in, so
// no half-written archive ever bears the name. When another run links its
// archive in first, this one updates that archive instead.
Opened CreateArchive(const UpdateRequest& r, const std::vector<NewEntry>& new_entries, ArchiveWriter& w,
                     UpdateResult& result) {
  std::string dir = DirectoryOf(r.archive_path);
  std::string temp_name;
  int raw = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (raw < 0) {
    // A file system without unnamed files: a hidden temporary name instead.
    temp_name = (std::filesystem::path(dir) / ".pkzip-XXXXXX").string();
    raw = ::mkostemp(temp_name.data(), O_CLOEXEC);
    if (raw < 0) {
      result = Refused(r, "cannot be created: " + Reason(errno));
      return Opened::Done;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(raw, 0666 & ~mask);
  }
  Fd fd(raw);
  auto forget_temp = [&] {
    if (!temp_name.empty()) ::unlink(temp_name.c_str());
  };

  std::vector<NewEntry> entries = new_entries;
  ArchiveTail tail = BuildTail(ArchiveLayout{}, 0, std::move(entries), false);
  bool cut_failed = false;
  // A new file has no old archive to fall back on: its end record's
  // signature is flushed too before it gets a name.
  int err = WriteTail(fd.get(), 0, 0, tail, w, cut_failed);
  if (err == 0) err = w.Flush(fd.get());
  if (err != 0) {
    forget_temp();
    result = UpdateResult{
        false, {"pkzip: " + r.archive_label + " could not be written: " + Reason(err) + "; no archive was made."}};
    return Opened::Done;
  }
  int linked = temp_name.empty() ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd.get())).c_str(), AT_FDCWD,
                                            r.archive_path.c_str(), AT_SYMLINK_FOLLOW)
                                 : ::link(temp_name.c_str(), r.archive_path.c_str());
  int link_error = errno;
  forget_temp();
  if (linked != 0 && link_error == EEXIST) return Opened::Retry;
  if (linked != 0) {
    result = UpdateResult{false, {"pkzip: " + r.archive_label + " cannot be created: " + Reason(link_error)}};
    return Opened::Done;
  }
  FlushDirectory(dir);
  std::vector<std::string> lines{"pkzip: creating " + r.archive_label};
  for (auto& l : Report(new_entries, tail)) lines.push_back(std::move(l));
  result = UpdateResult{true, lines};
  return Opened::Done;
}

UpdateResult Update(const UpdateRequest& r, ArchiveWriter& w) {
  // Every file is read before the archive is touched.
  std::vector<NewEntry> entries;
  for (const FileToAdd& f : r.files)
    if (auto err = ReadEntry(f, entries))
      return UpdateResult{false, {"pkzip: " + *err + "; " + r.archive_label + " was left unchanged."}};

  UpdateResult result;
  // Another run may create, or rewrite and rename, the archive meanwhile:
  // then this one starts over on what the name now holds.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    struct stat st {};
    Opened o = Opened::Missing;
    if (::stat(r.archive_path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return Refused(r, "is a directory, not an archive");
      if (!S_ISREG(st.st_mode)) return Refused(r, "is not a regular file");
      // A read-only archive stays as it is even for a user the host would
      // let write it, as on DOS.
      if ((st.st_mode & S_IWUSR) == 0) return Refused(r, "is read-only");
      o = UpdateExisting(r, entries, w, result);
    } else if (errno != ENOENT) {
      return Refused(r, "cannot be examined: " + Reason(errno));
    }
    if (o == Opened::Missing) o = CreateArchive(r, entries, w, result);
    if (o == Opened::Done) return result;
  }
  return Refused(r, "kept changing while it was being updated");
}

}  // namespace

UpdateResult AddToArchive(const UpdateRequest& r, ArchiveWriter& w) {
  try {
    return Update(r, w);
  } catch (const std::bad_alloc&) {
    return Refused(r, "cannot be updated: there is not enough memory");
  } catch (const std::exception& e) {
    return Refused(r, std::string("cannot be updated: ") + e.what());
  }
}

}  // namespace quelt::pkzip
