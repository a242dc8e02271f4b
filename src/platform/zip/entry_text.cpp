/*
 * Reads the first lines of one archive entry's text, checking the data on the way. A path is
 * opened and checked, the archive's end and the named record are found, and the local header then
 * gives the place where the data starts. From there a line reader pulls bytes through a decoder
 * that copies or inflates them in pieces and keeps a running CRC-32. Damage met while decoding
 * doesn't interrupt the lines: it is a state of the decoder, to be asked for only after they have
 * been read.
 */
#include "platform/zip/entry_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/line_reader.h"
#include "platform/io/fd_io.h"
#include "platform/io/unique_fd.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/named_entry.h"

namespace quelt::zip {

namespace {

constexpr std::size_t kInputChunk = 4096;
constexpr std::uint16_t kEncryptedFlag = 0x0001;

// An entry's data as it reads uncompressed, a piece at a time.
class EntryData {
 public:
  EntryData(const ReadAt& read, std::uint64_t at, std::uint64_t compressed, bool deflated)
      : read_(read), at_(at), left_(compressed), deflated_(deflated) {
    // Negative window bits select raw deflate, as ZIP entries hold it, without a zlib header or
    // trailer. A failed init leaves `damaged_` set, so Read returns 0 and the stream is not used.
    if (deflated_ && inflateInit2(&z_, -MAX_WBITS) != Z_OK) damaged_ = true;
  }
  ~EntryData() {
    if (deflated_) inflateEnd(&z_);
  }
  // A copy would share zlib's internal state, and both destructors would free it.
  EntryData(const EntryData&) = delete;
  EntryData& operator=(const EntryData&) = delete;

  // Up to `n` bytes into `out`; 0 at the data's end or once it proved damaged.
  std::size_t Read(std::uint8_t* out, std::size_t n) {
    if (damaged_ || ended_ || n == 0) return 0;
    return deflated_ ? Inflate(out, n) : Copy(out, n);
  }
  bool damaged() const { return damaged_; }
  // Whether the whole data was read, so its CRC-32 can be checked.
  bool ended() const { return ended_; }
  std::uint32_t crc() const { return crc_; }

 private:
  std::size_t Copy(std::uint8_t* out, std::size_t n) {
    // The minimum is taken in 64 bits, so a `left_` beyond size_t is not cut short before it is
    // compared.
    const Bytes b = read_(at_, static_cast<std::size_t>(std::min<std::uint64_t>(n, left_)));
    if (b.empty() && left_ > 0) damaged_ = true;  // the file ends inside the data
    std::copy(b.begin(), b.end(), out);
    Took(out, b.size());
    at_ += b.size();
    left_ -= b.size();
    // An empty stored entry ends here on its first Read: 0 bytes copied, 0 left, CRC 0.
    ended_ = left_ == 0;
    return b.size();
  }
  std::size_t Inflate(std::uint8_t* out, std::size_t n) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      // Input left over from the last call is used up first; the file is read again only when zlib
      // has none.
      if (z_.avail_in == 0) {
        if (left_ == 0) {
          damaged_ = true;  // the stream wants more than the entry holds
          break;
        }
        input_ = read_(at_, static_cast<std::size_t>(std::min<std::uint64_t>(kInputChunk, left_)));
        if (input_.empty()) {
          damaged_ = true;
          break;
        }
        at_ += input_.size();
        left_ -= input_.size();
        // zlib keeps this pointer between calls, which is why `input_` is a member and is refilled
        // only once it is used up.
        z_.next_in = input_.data();
        z_.avail_in = static_cast<uInt>(input_.size());
      }
      const int r = inflate(&z_, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (r != Z_OK) {
        damaged_ = true;
        break;
      }
    }
    // Bytes produced before damage was met still count and are returned.
    const std::size_t got = n - z_.avail_out;
    Took(out, got);
    return got;
  }
  void Took(const std::uint8_t* out, std::size_t n) {
    crc_ = static_cast<std::uint32_t>(crc32(crc_, out, static_cast<uInt>(n)));
  }

  // Held by reference: the caller's function must outlive this object.
  const ReadAt& read_;
  std::uint64_t at_;
  std::uint64_t left_;
  bool deflated_;
  z_stream z_{};
  Bytes input_;
  bool damaged_ = false;
  bool ended_ = false;
  std::uint32_t crc_ = 0;
};

}  // namespace

const DirectoryRecord* FindEntry(const ArchiveLayout& archive, std::string_view name) {
  const DirectoryRecord* found = nullptr;
  // No early exit: a later match replaces an earlier one. The pointer is into `archive.records`
  // and lasts only as long as they do.
  for (const DirectoryRecord& r : archive.records)
    if (EntryNamed(r, name)) found = &r;
  return found;
}

EntryLines ReadEntryLines(const ArchiveLayout& archive, const DirectoryRecord& record, const ReadAt& read,
                          std::size_t lines, std::size_t width) {
  // `record` must come from this archive, as its `at` and `length` index this directory.
  const ByteView central = ByteView(archive.directory).subspan(record.at, record.length);
  const std::uint16_t method = Get16(central, 10);
  const std::uint32_t crc = Get32(central, 16);
  // An entry lies before the central directory, its header and its data.
  const std::uint64_t limit = archive.directory_start;
  const std::uint64_t at = record.local_header_offset + archive.frame_shift;
  // `at > limit` is tested first so that the subtraction can't wrap. With the directory at 1000, a
  // header at 980 leaves 20 bytes, less than the 30 of the fixed part, and is refused.
  if (at > limit || limit - at < kLocalHeaderSize) return Fail(EntryTextProblem::Damaged);
  const Bytes local = read(at, kLocalHeaderSize);
  if (local.size() < kLocalHeaderSize || !HasSignature(local, 0, kLocalHeaderSignature))
    return Fail(EntryTextProblem::Damaged);
  // The lengths come from the local header, as its extra fields may differ from the central
  // record's. A header at 0 with a 12-byte name and 28 extra bytes puts the data at 70.
  const std::uint64_t data_at = at + kLocalHeaderSize + Get16(local, 26) + Get16(local, 28);
  if (data_at > limit || limit - data_at < record.compressed_size) return Fail(EntryTextProblem::Damaged);
  // Either header's flag is enough to refuse the entry.
  if (((record.flags | Get16(local, 6)) & kEncryptedFlag) != 0) return Fail(EntryTextProblem::Encrypted);
  if (method != 0 && method != 8) return Fail(EntryTextProblem::Damaged);
  EntryData data(read, data_at, record.compressed_size, method == 8);
  std::size_t taken = 0;
  // The data never fails a read: damage shows in `data` once the lines are in.
  dos::LineReader reader([&](char* buffer, std::size_t capacity) -> dos::Result<std::size_t> {
    // `taken` can't pass kMostEntryText, so the difference doesn't wrap. At the limit it is 0,
    // Read returns 0, and the reader sees the text's end.
    const std::size_t got =
        data.Read(reinterpret_cast<std::uint8_t*>(buffer), std::min(capacity, kMostEntryText - taken));
    taken += got;
    return got;
  });
  std::vector<std::string> text(lines);
  for (std::string& line : text) line = reader.ReadLine(width).value_or("");
  // The CRC covers the whole entry, so it is compared only when the data was read to its end;
  // lines from the start of a longer entry are returned without that check.
  if (data.damaged() || (data.ended() && data.crc() != crc)) return Fail(EntryTextProblem::Damaged);
  return text;
}

EntryLines ReadArchiveEntryLines(const dos::Drive& drive, std::string_view dos_path,
                                 const std::optional<dos::FileIdentity>& expected, std::string_view name,
                                 std::size_t lines, std::size_t width) {
  const auto host = drive.HostPath(dos_path);
  if (!host) return Fail(EntryTextProblem::NoArchive);
  return ReadHostArchiveEntryLines(*host, expected, name, lines, width);
}

EntryLines ReadHostArchiveEntryLines(const std::string& host_path, const std::optional<dos::FileIdentity>& expected,
                                     std::string_view name, std::size_t lines, std::size_t width) {
  // Read without waiting: a named pipe or a device put in the archive's
  // place is no archive.
  const io::UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  // The checks ask the open descriptor, not the path, so they hold for the very file read below
  // even if the path is replaced meanwhile.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (expected && dos::IdentityOf(st) != *expected))
    return Fail(EntryTextProblem::NoArchive);
  const ReadAt read = [&fd](std::uint64_t offset, std::size_t n) {
    Bytes b(n);
    std::size_t got = 0;
    io::ReadAllAt(fd.get(), offset, b.data(), n, got);  // an error reads as the file's end
    b.resize(got);
    return b;
  };
  const ReadInto read_into = [&fd](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    io::ReadAllAt(fd.get(), offset, out, n, got);
    return got;
  };
  // One entry is looked for: the directory is walked in place, not listed.
  const FoundArchive found =
      FindArchiveEnd(static_cast<std::uint64_t>(st.st_size), read, read_into, RecordList::Unlisted);
  if (!found.archive) return Fail(EntryTextProblem::NoArchive);
  const auto record = FindNamedEntry(fd.get(), *found.archive, name, read);
  if (!record) return Fail(EntryTextProblem::NoEntry);
  return ReadEntryLines(*found.archive, *record, read, lines, width);
}

}  // namespace quelt::zip
