#include "pkzip/archive_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <new>

#include "pkzip/archive_open.h"
#include "pkzip/zip_reading.h"
#include "pkzip/block_copy.h"
#include "pkzip/deferred_signals.h"
#include "pkzip/entry_checks.h"
#include "pkzip/layout_choice.h"
#include "pkzip/rewrite_plan.h"
#include "platform/io/durable_replace.h"
#include "platform/io/host_path.h"
#include "platform/io/fd_io.h"
#include "platform/io/unique_fd.h"

namespace quelt::pkzip {
namespace {

// Files are deflated in memory; a description is a few hundred bytes.
constexpr std::uint64_t kLargestFile = 1ull << 30;

std::string Reason(int error) { return std::strerror(error); }

using Fd = io::UniqueFd;

// Up to `n` bytes at `offset` into `out`. A read error reads as the end of
// the file: what was read is all there is.
std::size_t ReadAtMost(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  io::ReadAllAt(fd, offset, out, n, got);
  return got;
}

ReadAt ReaderOf(int fd) {
  return [fd](std::uint64_t offset, std::size_t n) {
    Bytes b(n);
    b.resize(ReadAtMost(fd, offset, b.data(), n));
    return b;
  };
}

// The same into a caller's buffer, which is not zeroed first.
ReadInto ReaderIntoOf(int fd) {
  return [fd](std::uint64_t offset, std::uint8_t* out, std::size_t n) { return ReadAtMost(fd, offset, out, n); };
}

// Reads one file to add, or says why it cannot, after the file's name. The
// file is opened
// without waiting, so a named pipe or a device is refused at once rather
// than waited on. With `expected`, a link is not followed and only that
// file is read.
Result<NewEntry> ReadEntry(const FileToAdd& f, const std::optional<ArchiveIdentity>& expected) {
  const int links = expected ? O_NOFOLLOW : 0;
  Fd fd(::open(f.host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | links));
  if (fd.get() < 0 && expected && errno == ELOOP) return Fail("is a symbolic link, not the file QUELT saved");
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return Fail("cannot be read: " + Reason(errno));
  if (expected && !expected->Names(st)) return Fail("is not the file QUELT saved (another file has taken its name)");
  if (S_ISDIR(st.st_mode)) return Fail("is a directory, not a file");
  if (!S_ISREG(st.st_mode)) return Fail("is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > kLargestFile) return Fail("is larger than 1 GiB, too large to add here");
  Bytes contents(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  if (int err = io::ReadAll(fd.get(), contents.data(), contents.size(), done))
    return Fail("cannot be read: " + Reason(err));
  contents.resize(done);
  return MakeEntry(f.name, contents, dos::PackTimestamp(st.st_mtime));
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

// The one failure line: the archive's name, then why.
UpdateResult Said(const UpdateRequest& r, const std::string& why) {
  return Fail(UpdateFailure{{"pkzip: " + r.archive_label + " " + why + "."}});
}

UpdateResult Refused(const UpdateRequest& r, const std::string& why) {
  return Said(r, why + "; it was left unchanged");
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

// Whether an entry replaces the archive's first entry, the one whose local
// header comes first in the file.
bool ReplacesFirstEntry(const ArchiveLayout& a, const std::vector<NewEntry>& entries) {
  if (a.records.empty()) return false;
  const DirectoryRecord* first = &a.records.front();
  for (const DirectoryRecord& r : a.records)
    if (r.local_header_offset < first->local_header_offset) first = &r;
  return std::any_of(entries.begin(), entries.end(),
                     [&](const NewEntry& e) { return EntryNamed(*first, e.fields.name); });
}

// Starts the disk writing the new archive open as `new_fd` and, while it
// works, lets the kernel drop the cached pages of the old one open as
// `old_fd`, which it would otherwise drop at the last close, after the
// flush: about 7 ms of CPU for every 128 MiB, spent during the flush's wait
// instead of after it. Neither changes a byte of either file (only clean
// pages are dropped; the old archive reads the same, from the disk), and the
// commit's flush after it is still what puts the new archive on the disk.
void ReleaseOldWhileTheNewIsWritten(int old_fd, int new_fd) {
  ::sync_file_range(new_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::posix_fadvise(old_fd, 0, 0, POSIX_FADV_DONTNEED);
}

// A new archive took the name, but the flush of its directory failed: the
// name may not outlive a power loss, which the run must not hide.
std::string NotFlushed(const std::string& done, int err) {
  return done + ", but its directory could not be flushed to the disk: " + Reason(err) +
         "; a power loss may yet undo it";
}

// Why a rewrite could not be made; the archive is as it was.
std::string RewriteRefusal(int err, const io::Replacement& temp) {
  if (temp.attributes_failed())
    return "cannot be rewritten with its owner, group, mode, ACL and extended attributes kept: " + Reason(err);
  if (err == ESTALE) return "was replaced by another file while it was being updated";
  return "could not be rewritten: " + Reason(err);
}

// The archive written anew beside itself, without the replaced entries and
// the old directory and end records, and renamed over the old one once it is
// on the disk: at every moment the name holds the old archive or the new
// one, after a kill or a power loss. Every other byte is copied as it is;
// only the local header offsets of the entries after a removed one change.
UpdateResult RewriteArchive(const UpdateRequest& r, const HeldArchive& held, const FoundArchive& found,
                            std::vector<NewEntry> entries, ArchiveWriter& w) {
  const ArchiveLayout& a = *found.archive;
  const int fd = held.locked.get();
  const struct stat& st = held.st;
  std::vector<NewEntry> reported = entries;
  const Result<RewritePlan> planned = PlanRewrite(a, found.append_at, std::move(entries), ReaderOf(fd));
  if (!planned) return Refused(r, planned.error());
  const RewritePlan& plan = *planned;
  const ArchiveTail& tail = plan.tail;

  // The new file goes where the old one is, through a link to it too, and
  // only while the path still leads to the file this run holds locked.
  io::Replacement temp;
  if (int err = io::Replacement::Begin(held.directory.get(), held.name, io::LinkPolicy::WriteThroughLink, temp, &st))
    return Refused(r, RewriteRefusal(err, temp));
  int err = CopyRanges(fd, temp.fd(), plan.kept, w);
  for (const RewritePlan::Piece& piece : plan.written)
    if (err == 0) err = w.Write(temp.fd(), piece.at, piece.bytes);
  if (err == 0) ReleaseOldWhileTheNewIsWritten(fd, temp.fd());
  // The access time stays; the modification time is the update's, as on
  // the append path.
  struct timespec times[2] = {st.st_atim, {0, UTIME_OMIT}};
  if (err == 0 && ::futimens(temp.fd(), times) != 0) err = errno;
  // The commit flushes the new file, its data and its times in one flush,
  // before the rename: a flush of the data alone first would make it two,
  // each a journal commit.
  if (err == 0) {
    DeferredSignals between_states;
    err = w.Commit(temp);
  }
  if (err != 0 && temp.directory_flush_failed()) return Said(r, NotFlushed("was rewritten", err));
  if (err == ENOSPC)
    return Refused(r, "could not be rewritten: " + Reason(err) + " (the rewrite needs " + std::to_string(plan.size) +
                          " bytes free beside it)");
  if (err != 0) return Refused(r, RewriteRefusal(err, temp));
  std::vector<std::string> lines;
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  return lines;
}

// Why an attempt on the archive's name did not reach an update: the name
// is to be looked at again.
enum class LookAgain {
  Missing,  // nothing has the name: a new archive may be made
  Retry,    // another run put a new archive under the name meanwhile
};

// The update's result, or why the name is to be looked at again.
using Attempt = Expected<UpdateResult, LookAgain>;

// Why an archive with other hard links can't take this update: the layout
// needs a rewrite, which a rename would split from its other names, and an
// append would push the old end record out of readers' sight before the new
// one is in, so a kill could leave it unreadable.
std::string HardLinkRefusal(const UpdateRequest& r, const struct stat& st, const std::string& layout) {
  // The advice is a shell command on the host's path, quoted where needed.
  std::string name = r.archive_path;
  if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") !=
      std::string::npos) {
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    name = quoted + "'";
  }
  return "has " + std::to_string(st.st_nlink) + " hard links, and this update must write it anew beside itself (" +
         layout + "), which would split it from its other names; give it a single name (cp " + name + " " + name +
         ".new && mv " + name + ".new " + name + ") and run again";
}

// The layout the update takes, from what appending `tail` would do to the
// held archive.
LayoutChoice ChooseLayoutFor(const HeldArchive& held, const FoundArchive& found, const ArchiveTail& tail,
                             const std::vector<NewEntry>& entries) {
  const ArchiveLayout& archive = *found.archive;
  const std::uint64_t new_size = found.append_at + tail.body.size() + tail.end_record.size();
  LayoutFacts facts;
  facts.has_entries = !archive.records.empty();
  facts.replaces_first_entry = ReplacesFirstEntry(archive, entries);
  facts.reach = new_size - archive.end_record_at;
  facts.end_record_span = tail.end_record.size();
  facts.links = held.st.st_nlink;
  facts.shares_blocks = SharesBlocks(held.locked.get());
  return ChooseLayout(facts);
}

// Appends `tail` to the held archive in place. `lines` says what was done
// before, and `cut_note` how the archive was left by the cut of an
// interrupted run's bytes, when there was one.
UpdateResult AppendTail(const UpdateRequest& r, const HeldArchive& held, const FoundArchive& found,
                        const ArchiveTail& tail, const std::vector<NewEntry>& reported, std::vector<std::string> lines,
                        const std::string& cut_note, ArchiveWriter& w) {
  bool cut_failed = false;
  int err = 0;
  {
    DeferredSignals between_states;
    err = WriteTail(held.writable.get(), found.append_at, found.archive->end_record_at, tail, w, cut_failed);
  }
  if (err != 0) {
    lines.push_back("pkzip: " + r.archive_label + " could not be written: " + Reason(err) +
                    (cut_failed         ? "; the partial update could not be removed, the next run removes it."
                     : cut_note.empty() ? "; it was left as it was."
                                        : cut_note + "."));
    return Fail(UpdateFailure{std::move(lines)});
  }
  for (auto& l : Report(reported, tail)) lines.push_back(std::move(l));
  return lines;
}

// Updates the archive at its path, once it is locked and still the file
// the path names (a run that rewrote it may have renamed a new one there).
Attempt UpdateExisting(const UpdateRequest& r, const std::vector<NewEntry>& new_entries, ArchiveWriter& w) {
  auto opened = OpenArchive(r.archive_path, r.identity);
  if (!opened) {
    switch (opened.error().outcome) {
      case OpenOutcome::Missing: return Fail(LookAgain::Missing);
      case OpenOutcome::Changed: return Fail(LookAgain::Retry);
      case OpenOutcome::Refused: return Said(r, opened.error().why);
    }
  }
  const HeldArchive& held = *opened;
  const int fd = held.writable.get();
  const struct stat& st = held.st;
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  ReadAt read = ReaderOf(held.locked.get());

  FoundArchive found = FindArchiveEnd(size, read, ReaderIntoOf(held.locked.get()));
  if (!found.archive) return Refused(r, found.problem);
  const ArchiveLayout& archive = *found.archive;
  std::vector<std::string> new_names;
  new_names.reserve(new_entries.size());
  for (const NewEntry& e : new_entries) new_names.push_back(e.fields.name);
  const LocalHeaders headers = ReadLocalHeaders(held.locked.get(), archive);
  // An entry that any reader extracts under a new file's name is replaced
  // by it, whichever of its names that is.
  AddAliases(*found.archive, headers, read);
  if (const Result<> checked = CheckEntries(archive, new_names, headers, read); !checked)
    return Refused(r, checked.error());
  std::vector<NewEntry> entries = new_entries;
  // Everything is built before the first byte of the file changes.
  std::vector<NewEntry> reported = entries;
  ArchiveTail tail = BuildTail(archive, found.append_at, entries);
  const LayoutChoice choice = ChooseLayoutFor(held, found, tail, entries);
  const bool rewrite = choice.layout == Layout::Rewrite || choice.layout == Layout::Clone;

  std::vector<std::string> lines;
  // What an interrupted run of this archiver left is removed at once where
  // the file is updated in place: the cut only takes the file back to the
  // old archive. A rewrite leaves it out of the new file instead.
  std::string cut_note;
  if (found.unfinished_tail > 0 && !rewrite) {
    DeferredSignals between_states;
    if (::ftruncate(fd, static_cast<off_t>(found.append_at)) != 0 || ::fdatasync(fd) != 0)
      return Refused(r, "keeps what an interrupted update left, which cannot be removed: " + Reason(errno));
    lines.push_back("pkzip: removed the " + std::to_string(found.unfinished_tail) +
                    " bytes an interrupted update had left at the end of " + r.archive_label + ".");
    cut_note = "; apart from that cut it was left as it was";
  }
  if (choice.layout == Layout::Refuse) {
    lines.push_back("pkzip: " + r.archive_label + " " + HardLinkRefusal(r, st, choice.why) +
                    (cut_note.empty() ? "; it was left unchanged." : cut_note + "."));
    return UpdateResult(Fail(UpdateFailure{std::move(lines)}));
  }
  if (rewrite) return RewriteArchive(r, held, found, std::move(entries), w);
  return AppendTail(r, held, found, tail, reported, std::move(lines), cut_note, w);
}

// A new archive is written whole under no name and only then linked in, so
// no half-written archive ever bears the name. When another run links its
// archive in first, this one updates that archive instead.
Attempt CreateArchive(const UpdateRequest& r, const std::vector<NewEntry>& new_entries, ArchiveWriter& w) {
  // QUELT passes the identity of an archive it saw: one that is gone now is
  // not made again.
  if (r.identity) return Said(r, "no longer exists; nothing was made");
  auto [dir, name] = io::SplitHostPath(r.archive_path);
  io::UniqueFd dir_fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  io::Replacement made;
  int err = dir_fd.valid() ? io::Replacement::Begin(dir_fd.get(), name, io::LinkPolicy::ReplaceLink, made) : errno;
  if (err != 0) return Said(r, "cannot be created: " + Reason(err));
  std::vector<NewEntry> entries = new_entries;
  ArchiveTail tail = BuildTail(ArchiveLayout{}, 0, std::move(entries), false);
  bool cut_failed = false;
  // A new file has no old archive to fall back on: its end record's
  // signature is flushed too before it gets a name.
  err = WriteTail(made.fd(), 0, 0, tail, w, cut_failed);
  if (err == 0) err = w.Flush(made.fd());
  if (err != 0) return Said(r, "could not be written: " + Reason(err) + "; no archive was made");
  {
    DeferredSignals between_states;
    err = w.CommitIfAbsent(made);
  }
  if (err != 0 && made.directory_flush_failed()) return Said(r, NotFlushed("was created", err));
  if (err == EEXIST) return Fail(LookAgain::Retry);
  if (err != 0) return Said(r, "cannot be created: " + Reason(err) + "; no archive was made");
  std::vector<std::string> lines{"pkzip: creating " + r.archive_label};
  for (auto& l : Report(new_entries, tail)) lines.push_back(std::move(l));
  return UpdateResult(std::move(lines));
}

UpdateResult Update(const UpdateRequest& r, ArchiveWriter& w) {
  // Every file is read before the archive is touched.
  std::vector<NewEntry> entries;
  for (const FileToAdd& f : r.files) {
    Result<NewEntry> read = ReadEntry(f, r.added_file);
    if (!read)
      return Fail(
          UpdateFailure{{"pkzip: " + f.name + ": " + read.error() + "; " + r.archive_label + " was left unchanged."}});
    entries.push_back(std::move(read).value());
  }

  // Another run may create, or rewrite and rename, the archive meanwhile:
  // then this one starts over on what the name now holds.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Attempt a = UpdateExisting(r, entries, w);
    if (!a && a.error() == LookAgain::Missing) a = CreateArchive(r, entries, w);
    if (a) return std::move(a).value();
  }
  return Refused(r, "kept changing while it was being updated");
}

}  // namespace

const std::vector<std::string>& LinesOf(const UpdateResult& result) { return result ? *result : result.error().lines; }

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
