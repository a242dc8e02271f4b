#include "pkzip/archive_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "pkzip/archive_tail.h"
#include "pkzip/end_record_finder.h"
#include "pkzip/new_entry.h"

namespace quelt::pkzip {
namespace {

// Files are deflated in memory; a description is a few hundred bytes.
constexpr std::uint64_t kLargestFile = 1ull << 30;

std::string Reason(int error) { return std::strerror(error); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

ReadAt ReaderOf(int fd) {
  return [fd](std::uint64_t offset, std::size_t n) {
    Bytes b(n);
    std::size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd, b.data() + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    b.resize(done);
    return b;
  };
}

// Reads one file to add; an error line when it cannot.
std::optional<std::string> ReadEntry(const FileToAdd& f, std::vector<NewEntry>& out) {
  Fd fd(::open(f.host_path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return f.name + ": cannot be read: " + Reason(errno);
  if (S_ISDIR(st.st_mode)) return f.name + ": is a directory, not a file";
  if (!S_ISREG(st.st_mode)) return f.name + ": is not a regular file";
  if (static_cast<std::uint64_t>(st.st_size) > kLargestFile) return f.name + ": is larger than 1 GiB, too large to add here";
  Bytes contents(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::read(fd.get(), contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return f.name + ": cannot be read: " + Reason(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  contents.resize(done);
  out.push_back(MakeEntry(f.name, contents, dos::PackTimestamp(st.st_mtime)));
  return std::nullopt;
}

std::vector<std::string> Report(const std::vector<NewEntry>& entries, const ArchiveTail& tail) {
  std::vector<std::string> lines;
  for (const NewEntry& e : entries) {
    bool replaced = false;
    for (const std::string& r : tail.replaced) replaced = replaced || SameEntryName(r, e.fields.name);
    int saved = e.fields.size == 0 ? 0
                                   : static_cast<int>(100 - (e.fields.compressed_size * 100) / e.fields.size);
    lines.push_back(std::string(replaced ? "Updating: " : "  Adding: ") + e.fields.name + "  " +
                    (e.fields.method == 8 ? "Deflating" : "Storing") + " (" + std::to_string(saved) + "%), done.");
  }
  return lines;
}

UpdateResult Refused(const UpdateRequest& r, const std::string& why) {
  return UpdateResult{false, {"pkzip: " + r.archive_label + " " + why + "; it was left unchanged."}};
}

// Writes the tail after `base`; on a failure cuts the file back to `base`.
// The end record's signature goes in last, on its own: until then the four
// bytes are a hole of zeros, so no reader (some take the last signature they
// see, whole or not) finds a new end record before all of it is on the disk.
// 0, or the errno of the failure.
int WriteTail(int fd, std::uint64_t base, const ArchiveTail& tail, ArchiveWriter& w, bool& cut_failed) {
  const std::uint64_t end_at = base + tail.body.size();
  ByteView end(tail.end_record);
  int err = w.Write(fd, base, tail.body);
  if (err == 0) err = w.Write(fd, end_at + 4, end.subspan(4));
  if (err == 0) err = w.Flush(fd);
  if (err == 0) err = w.Write(fd, end_at, end.first(4));
  if (err == 0) err = w.Flush(fd);
  if (err != 0) cut_failed = ::ftruncate(fd, static_cast<off_t>(base)) != 0 || ::fdatasync(fd) != 0;
  return err;
}

UpdateResult UpdateExisting(const UpdateRequest& r, std::vector<NewEntry> entries, ArchiveWriter& w) {
  Fd fd(::open(r.archive_path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return Refused(r, "cannot be opened for writing: " + Reason(errno));
  // Two runs on one archive would append over each other.
  if (::flock(fd.get(), LOCK_EX) != 0) return Refused(r, "cannot be locked: " + Reason(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Refused(r, "cannot be examined: " + Reason(errno));
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  ReadAt read = ReaderOf(fd.get());

  FoundArchive found = FindArchiveEnd(size, read);
  if (!found.archive) return Refused(r, found.problem);
  const ArchiveLayout& archive = *found.archive;
  std::vector<std::string> lines;
  if (archive.end < size) {
    if (!IsInterruptedUpdate(archive, size, read)) return Refused(r, "has data after its end record");
    // Once the tail is gone the file must read as this same archive: an end
    // record hidden in its comment may be the file's last once nothing
    // follows it, and the update would make an archive no reader takes.
    FoundArchive without_tail = FindArchiveEnd(archive.end, read);
    if (!without_tail.archive || without_tail.archive->directory_start != archive.directory_start)
      return Refused(r, "has data after its end record");
    if (::ftruncate(fd.get(), static_cast<off_t>(archive.end)) != 0 || ::fdatasync(fd.get()) != 0)
      return Refused(r, "keeps what an interrupted update left, which cannot be removed: " + Reason(errno));
    lines.push_back("pkzip: removed the " + std::to_string(size - archive.end) + " bytes an interrupted update had left at the end of " + r.archive_label + ".");
  }

  std::vector<NewEntry> reported = entries;
  ArchiveTail tail = BuildTail(archive, std::move(entries));
  bool cut_failed = false;
  if (int err = WriteTail(fd.get(), archive.end, tail, w, cut_failed); err != 0) {
    lines.push_back("pkzip: " + r.archive_label + " could not be written: " + Reason(err) +
                    (cut_failed ? "; the partial update could not be removed, the next run removes it."
                                : "; it was left as it was."));
    return UpdateResult{false, lines};
  }
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  return UpdateResult{true, lines};
}

// A new archive is written whole under no name and only then linked in, so
// no half-written archive ever bears the name.
UpdateResult CreateArchive(const UpdateRequest& r, std::vector<NewEntry> entries, ArchiveWriter& w) {
  std::filesystem::path target(r.archive_path);
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temp_name;
  int raw = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (raw < 0) {
    // A file system without unnamed files: a hidden temporary name instead.
    temp_name = (std::filesystem::path(dir) / ".pkzip-XXXXXX").string();
    raw = ::mkostemp(temp_name.data(), O_CLOEXEC);
    if (raw < 0) return Refused(r, "cannot be created: " + Reason(errno));
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(raw, 0666 & ~mask);
  }
  Fd fd(raw);
  auto forget_temp = [&] {
    if (!temp_name.empty()) ::unlink(temp_name.c_str());
  };

  std::vector<NewEntry> reported = entries;
  ArchiveTail tail = BuildTail(ArchiveLayout{}, std::move(entries));
  bool cut_failed = false;
  if (int err = WriteTail(fd.get(), 0, tail, w, cut_failed); err != 0) {
    forget_temp();
    return UpdateResult{false, {"pkzip: " + r.archive_label + " could not be written: " + Reason(err) + "; no archive was made."}};
  }
  int linked = temp_name.empty()
                   ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd.get())).c_str(), AT_FDCWD,
                              r.archive_path.c_str(), AT_SYMLINK_FOLLOW)
                   : ::link(temp_name.c_str(), r.archive_path.c_str());
  int link_error = errno;
  forget_temp();
  if (linked != 0) return UpdateResult{false, {"pkzip: " + r.archive_label + " cannot be created: " + Reason(link_error)}};
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
  std::vector<std::string> lines{"pkzip: creating " + r.archive_label};
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  return UpdateResult{true, lines};
}

}  // namespace

UpdateResult AddToArchive(const UpdateRequest& r, ArchiveWriter& w) {
  // Every file is read before the archive is touched.
  std::vector<NewEntry> entries;
  for (const FileToAdd& f : r.files)
    if (auto err = ReadEntry(f, entries)) return UpdateResult{false, {"pkzip: " + *err + "; " + r.archive_label + " was left unchanged."}};

  struct stat st {};
  if (::stat(r.archive_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Refused(r, "is a directory, not an archive");
    if (!S_ISREG(st.st_mode)) return Refused(r, "is not a regular file");
    // A read-only archive stays as it is even for a user the host would let
    // write it, as on DOS.
    if ((st.st_mode & S_IWUSR) == 0) return Refused(r, "is read-only");
    return UpdateExisting(r, std::move(entries), w);
  }
  if (errno != ENOENT) return Refused(r, "cannot be examined: " + Reason(errno));
  return CreateArchive(r, std::move(entries), w);
}

}  // namespace quelt::pkzip
