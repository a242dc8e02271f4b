// Text files over host files. Reading goes through the line reader; writing
// goes to a new version of the file in its directory, held open, which
// replaces the old one only once every write and the flush have succeeded.
#include "platform/dos/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/errno_map.h"
#include "platform/dos/line_reader.h"
#include "platform/io/fd_io.h"
#include "platform/io/host_path.h"
#include "platform/io/unique_fd.h"

namespace quelt::dos {

namespace {

constexpr std::size_t kWriteBuffer = 4096;

const char* NotAFile(const struct stat& st) { return S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a file"; }

}  // namespace

struct TextFile::Impl {
  explicit Impl(Dos& d) : dos(d) {}
  Dos& dos;
  enum class Mode { Closed, Reading, Writing } mode = Mode::Closed;
  io::UniqueFd fd;  // reading
  std::optional<LineReader> reader;
  io::Replacement replacement;  // writing
  std::string pending;          // bytes not yet written
  HeldFile written;             // what the last Close of a created file put in place
  // For the failure report: the name as given, the last operation, and why
  // it failed where this layer knows more than the error number says.
  std::string name;
  FileOp op = FileOp::Open;
  std::string why;

  void Begin(FileOp o) {
    op = o;
    why.clear();
  }
  Unexpected<int> Fail(int error, const char* reason) {
    why = reason;
    return quelt::Fail(error);
  }

  // Drops a file being written: the old file stays as it was, and the new
  // version, never named, goes with its descriptor.
  void Abandon() {
    fd.reset();
    replacement = io::Replacement();
    mode = Mode::Closed;
    reader.reset();
    pending.clear();
  }

  // A write that stores nothing counts as a full disk.
  int FlushPending() {
    const int host_error = io::WriteAll(replacement.fd(), pending);
    pending.clear();
    return host_error == 0 ? 0 : DosErrorFromErrno(host_error, kFileNotFound);
  }
};

TextFile::TextFile(Dos& dos) : impl_(std::make_unique<Impl>(dos)) {}
TextFile::~TextFile() { impl_->Abandon(); }

Result<> TextFile::OpenRead(std::string_view dos_name, Links links) {
  impl_->name = dos_name;
  impl_->Begin(FileOp::Open);
  if (int fault = impl_->dos.TakeFault(FileOp::Open)) return Fail(fault);
  impl_->Abandon();
  // An empty name never means the standard input here.
  if (dos_name.empty()) return Fail(kFileNotFound);
  auto host = impl_->dos.HostPath(dos_name);
  if (!host) return Fail(kPathNotFound);
  // Opened first and looked at afterwards, so what is checked is what is
  // read. O_NONBLOCK: a FIFO of that name must not hang the program.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::NotFollowed) flags |= O_NOFOLLOW;
  io::UniqueFd fd(::open(host->c_str(), flags));
  if (!fd.valid()) {
    if (errno == ELOOP && links == Links::NotFollowed) return impl_->Fail(kFileNotFound, "it is a symbolic link");
    return Fail(DosErrorFromErrno(errno, kFileNotFound));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Fail(DosErrorFromErrno(errno, kFileNotFound));
  // A directory or a device is no text file.
  if (!S_ISREG(st.st_mode)) return impl_->Fail(kAccessDenied, NotAFile(st));
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  const int raw = fd.get();
  impl_->fd = std::move(fd);
  impl_->mode = Impl::Mode::Reading;
  impl_->reader.emplace([raw](char* buffer, std::size_t capacity) -> Result<std::size_t> {
    std::size_t got = 0;
    if (const int host_error = io::ReadSome(raw, buffer, capacity, got))
      return Fail(DosErrorFromErrno(host_error, kFileNotFound));
    return got;
  });
  return {};
}

Result<> TextFile::Create(std::string_view dos_name, io::LinkPolicy links) {
  impl_->name = dos_name;
  impl_->Begin(FileOp::Create);
  if (int fault = impl_->dos.TakeFault(FileOp::Create)) return Fail(fault);
  impl_->Abandon();
  if (dos_name.empty()) return Fail(kFileNotFound);
  auto host = impl_->dos.HostPath(dos_name);
  if (!host) return Fail(kPathNotFound);
  auto [dir_path, name] = io::SplitHostPath(*host);
  // The directory is looked up once and held: everything after goes
  // through it, wherever it is moved meanwhile.
  io::UniqueFd dir(::open(dir_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return Fail(DosErrorFromErrno(errno, kPathNotFound));

  // The target as DOS sees it: a directory or a read-only file is refused,
  // even where the host (as root) would allow the write. A link that is
  // replaced is no target of its own; one written through is its target.
  struct stat st;
  const int follow = links == io::LinkPolicy::ReplaceLink ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(dir.get(), name.c_str(), &st, follow) == 0 && !S_ISLNK(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) return impl_->Fail(kAccessDenied, NotAFile(st));
    if (!(st.st_mode & S_IWUSR)) return impl_->Fail(kAccessDenied, "it is read-only");
    if (!UserMayWrite(st)) return impl_->Fail(kAccessDenied, "you may not write it");
  }
  io::Replacement replacement;
  if (int err = io::Replacement::Begin(dir.get(), name, links, replacement)) {
    switch (err) {
      case EISDIR: return impl_->Fail(kAccessDenied, "it is a directory");
      case EINVAL: return impl_->Fail(kAccessDenied, "it is not a file");
      case EACCES:
      case EPERM: return impl_->Fail(kAccessDenied, "its directory is not writable");
      default: return Fail(DosErrorFromErrno(err, kPathNotFound));
    }
  }
  impl_->replacement = std::move(replacement);
  impl_->mode = Impl::Mode::Writing;
  return {};
}

Result<std::string> TextFile::ReadLine(std::size_t width) {
  impl_->Begin(FileOp::Read);
  if (int fault = impl_->dos.TakeFault(FileOp::Read)) return Fail(fault);
  if (impl_->mode != Impl::Mode::Reading) return Fail(kFileNotOpen);
  return impl_->reader->ReadLine(width);
}

Result<> TextFile::WriteLine(std::string_view text) {
  impl_->Begin(FileOp::Write);
  if (int fault = impl_->dos.TakeFault(FileOp::Write)) return Fail(fault);
  if (impl_->mode != Impl::Mode::Writing) return Fail(kFileNotOpen);
  impl_->pending.append(text);
  impl_->pending.append("\r\n");
  if (impl_->pending.size() >= kWriteBuffer) return FromErrorNumber(impl_->FlushPending());
  return {};
}

Result<> TextFile::Close() {
  Impl& f = *impl_;
  f.Begin(FileOp::Close);
  if (int fault = f.dos.TakeFault(FileOp::Close)) {
    f.Abandon();
    return Fail(fault);
  }
  if (f.mode == Impl::Mode::Closed) return Fail(kFileNotOpen);
  if (f.mode == Impl::Mode::Reading) {
    int err = ::close(f.fd.release()) == 0 ? 0 : DosErrorFromErrno(errno, kFileNotFound);
    f.Abandon();
    return FromErrorNumber(err);
  }
  // Every byte on the disk before the new version takes the old one's place.
  int err = f.FlushPending();
  struct stat st {};
  io::UniqueFd kept(::fcntl(f.replacement.fd(), F_DUPFD_CLOEXEC, 0));
  if (err == 0 && (!kept.valid() || ::fstat(kept.get(), &st) != 0)) err = DosErrorFromErrno(errno, kPathNotFound);
  if (err == 0) {
    if (int host_error = f.replacement.Commit()) err = DosErrorFromErrno(host_error, kPathNotFound);
  }
  if (err == 0) f.written.Adopt(std::move(kept), IdentityOf(st));
  f.Abandon();
  return FromErrorNumber(err);
}

HeldFile TextFile::TakeWrittenFile() { return std::exchange(impl_->written, HeldFile()); }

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
