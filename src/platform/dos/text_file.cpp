// Text files over host files. Reading goes through the line reader; writing
// goes to a temporary file beside the target, which replaces the target only
// once every write, the flush and the close have succeeded.
#include "platform/dos/text_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/errno_map.h"
#include "platform/dos/line_reader.h"
#include "platform/base/unfinished_saves.h"
#include "platform/io/fd_io.h"

namespace quelt::dos {

namespace {

constexpr std::size_t kWriteBuffer = 4096;

std::string DirectoryOf(const std::string& host_path) {
  std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

}  // namespace

struct TextFile::Impl {
  explicit Impl(Dos& d) : dos(d) {}
  Dos& dos;
  enum class Mode { Closed, Reading, Writing } mode = Mode::Closed;
  int fd = -1;
  std::optional<LineReader> reader;
  // Writing
  std::string target;      // host path the file replaces when closed
  std::string temporary;   // host path being written
  char* record = nullptr;  // its name where the fatal-signal path finds it
  mode_t permissions = 0;
  std::string pending;  // bytes not yet written
  // For the failure report: the name as given, the last operation, and why
  // it failed where this layer knows more than the error number says.
  std::string name;
  FileOp op = FileOp::Open;
  std::string why;

  void Begin(FileOp o) {
    op = o;
    why.clear();
  }
  int Fail(int error, const char* reason) {
    why = reason;
    return error;
  }

  // Drops a file being written: the target stays as it was.
  void Abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (mode == Mode::Writing && !temporary.empty()) ::unlink(temporary.c_str());
    EndRecord();
    mode = Mode::Closed;
    reader.reset();
    pending.clear();
    temporary.clear();
  }

  void EndRecord() {
    if (record != nullptr) unfinished_saves::End(record);
    record = nullptr;
  }

  // A write that stores nothing counts as a full disk.
  int FlushPending() {
    const int host_error = io::WriteAll(fd, pending);
    pending.clear();
    return host_error == 0 ? 0 : DosErrorFromErrno(host_error, kFileNotFound);
  }
};

TextFile::TextFile(Dos& dos) : impl_(std::make_unique<Impl>(dos)) {}
TextFile::~TextFile() { impl_->Abandon(); }

int TextFile::OpenRead(std::string_view dos_name) {
  impl_->name = dos_name;
  impl_->Begin(FileOp::Open);
  if (int fault = impl_->dos.TakeFault(FileOp::Open)) return fault;
  impl_->Abandon();
  // An empty name never means the standard input here.
  if (dos_name.empty()) return kFileNotFound;
  auto host = impl_->dos.HostPath(dos_name);
  if (!host) return kPathNotFound;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) return DosErrorFromErrno(errno, kFileNotFound);
  // A directory or a device is no text file.
  if (!S_ISREG(st.st_mode))
    return impl_->Fail(kAccessDenied, S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a file");
  int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, kFileNotFound);
  impl_->fd = fd;
  impl_->mode = Impl::Mode::Reading;
  impl_->reader.emplace([fd](char* buffer, std::size_t capacity, std::size_t& got) {
    const int host_error = io::ReadSome(fd, buffer, capacity, got);
    return host_error == 0 ? 0 : DosErrorFromErrno(host_error, kFileNotFound);
  });
  return 0;
}

int TextFile::Create(std::string_view dos_name) {
  impl_->name = dos_name;
  impl_->Begin(FileOp::Create);
  if (int fault = impl_->dos.TakeFault(FileOp::Create)) return fault;
  impl_->Abandon();
  if (dos_name.empty()) return kFileNotFound;
  auto host = impl_->dos.HostPath(dos_name);
  if (!host) return kPathNotFound;
  const std::string dir = DirectoryOf(*host);
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;

  // The target as DOS sees it: a directory or a read-only file is refused,
  // even where the host (as root) would allow the write.
  mode_t permissions = 0666;
  std::optional<struct stat> old;
  if (::stat(host->c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      return impl_->Fail(kAccessDenied, S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a file");
    if (!(st.st_mode & S_IWUSR)) return impl_->Fail(kAccessDenied, "it is read-only");
    if (!UserMayWrite(st)) return impl_->Fail(kAccessDenied, "you may not write it");
    permissions = st.st_mode & 07777;
    old = st;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    permissions &= ~mask;
  }

  std::string temporary = dir + "/.quelt-save-XXXXXX";
  // The name goes on record before the file exists, so a signal at any
  // moment of the save finds it to remove.
  char* record = unfinished_saves::Begin(temporary.c_str());
  int fd = ::mkostemp(record != nullptr ? record : temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const bool refused = errno == EACCES || errno == EPERM;
    const int err = DosErrorFromErrno(errno, kPathNotFound);
    if (record != nullptr) unfinished_saves::End(record);
    return impl_->Fail(err, refused ? "its directory is not writable" : "");
  }
  if (record != nullptr) temporary = record;
  impl_->record = record;
  // The new file belongs to whoever owned the old one, where the host allows.
  if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Only root may give a file away; otherwise the saver owns the new file.
  }
  impl_->fd = fd;
  impl_->mode = Impl::Mode::Writing;
  impl_->target = *host;
  impl_->temporary = temporary;
  impl_->permissions = permissions;
  return 0;
}

int TextFile::ReadLine(std::size_t width, std::string& line) {
  line.clear();
  impl_->Begin(FileOp::Read);
  if (int fault = impl_->dos.TakeFault(FileOp::Read)) return fault;
  if (impl_->mode != Impl::Mode::Reading) return kFileNotOpen;
  return impl_->reader->ReadLine(width, line);
}

int TextFile::WriteLine(std::string_view text) {
  impl_->Begin(FileOp::Write);
  if (int fault = impl_->dos.TakeFault(FileOp::Write)) return fault;
  if (impl_->mode != Impl::Mode::Writing) return kFileNotOpen;
  impl_->pending.append(text);
  impl_->pending.append("\r\n");
  if (impl_->pending.size() >= kWriteBuffer) return impl_->FlushPending();
  return 0;
}

int TextFile::Close() {
  Impl& f = *impl_;
  f.Begin(FileOp::Close);
  if (int fault = f.dos.TakeFault(FileOp::Close)) {
    f.Abandon();
    return fault;
  }
  if (f.mode == Impl::Mode::Closed) return kFileNotOpen;
  if (f.mode == Impl::Mode::Reading) {
    int err = ::close(f.fd) == 0 ? 0 : DosErrorFromErrno(errno, kFileNotFound);
    f.fd = -1;
    f.Abandon();
    return err;
  }
  // Every byte on the disk before the temporary takes the target's place.
  int err = f.FlushPending();
  if (err == 0 && ::fchmod(f.fd, f.permissions) != 0) err = DosErrorFromErrno(errno, kFileNotFound);
  if (err == 0 && ::fsync(f.fd) != 0) err = DosErrorFromErrno(errno, kFileNotFound);
  if (err == 0) {
    int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) err = DosErrorFromErrno(errno, kFileNotFound);
  }
  // rename() replaces a symbolic link at the target, never its referent.
  if (err == 0 && ::rename(f.temporary.c_str(), f.target.c_str()) != 0) err = DosErrorFromErrno(errno, kPathNotFound);
  if (err != 0) {
    f.Abandon();
    return err;
  }
  int dir = ::open(DirectoryOf(f.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // the rename itself on the disk; nothing lost if it cannot be
    ::close(dir);
  }
  f.EndRecord();
  f.temporary.clear();
  f.mode = Impl::Mode::Closed;
  return 0;
}

std::string TextFile::DescribeFailure(int error) const {
  std::string_view why = impl_->why;
  if (why.empty()) {
    switch (impl_->op) {
      case FileOp::Open: why = "opening it to read"; break;
      case FileOp::Create: why = "creating it"; break;
      case FileOp::Read: why = "reading it"; break;
      case FileOp::Write: why = "writing it"; break;
      case FileOp::Close: why = "closing it"; break;
    }
  }
  return RuntimeErrorExplanation(error, impl_->name, why);
}

}  // namespace quelt::dos
