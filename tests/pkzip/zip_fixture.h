#pragma once
// What the archiver's tests share: files in a temporary directory, archives
// made by Info-ZIP's zip, and the independent readers (unzip, Python's
// zipfile, libarchive's bsdtar) that judge what the archiver wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pkzip/zip_reading.h"
#include "support/temp_dir.h"

namespace quelt::pkzip::testing {

// A temporary directory whose name is a valid 8.3 name (/tmp/QxXxXxX): its
// DOS path needs no alias, whose number would change as other tests make
// and remove their directories in /tmp at the same time.
class ShortNamedDir {
 public:
  ShortNamedDir() {
    std::string tmpl = "/tmp/QXXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~ShortNamedDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ShortNamedDir(const ShortNamedDir&) = delete;
  ShortNamedDir& operator=(const ShortNamedDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; its standard output (with its error output when
// `with_errors`), and its exit status in `status`.
inline std::string Capture(const std::string& command, int* status = nullptr, bool with_errors = false) {
  std::string out;
  FILE* p = ::popen((command + (with_errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  std::array<char, 4096> buf{};
  std::size_t n;
  while (p != nullptr && (n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = p != nullptr ? ::pclose(p) : -1;
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline Bytes ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }
inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads bytes held in memory as a file: up to `n` from `offset`, fewer at the end.
inline ReadAt Over(const Bytes& file) {
  return [&file](std::uint64_t offset, std::size_t n) {
    if (offset >= file.size()) return Bytes{};
    auto from = file.begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(n, file.size() - offset)));
  };
}

// What a search found, in one line.
inline std::string Summary(const FoundArchive& f) {
  if (!f.archive) return "refused: " + f.problem;
  const ArchiveLayout& a = *f.archive;
  return "end " + std::to_string(a.end) + " record " + std::to_string(a.end_record_at) + " directory " +
         std::to_string(a.directory_start) + " shift " + std::to_string(a.frame_shift) + " entries " +
         std::to_string(a.records.size()) + " append " + std::to_string(f.append_at) + " padding " +
         std::to_string(f.padding) + " tail " + std::to_string(f.unfinished_tail);
}

// An archive made by zip of FILE_ID.DIZ ("old description") and then
// README.TXT: replacing its first entry rewrites it. Whether zip made it.
inline bool MakeArchiveWithTheDescriptionFirst(const quelt::testing::TempDir& dir,
                                               const std::filesystem::path& archive) {
  dir.Write("old/FILE_ID.DIZ", "old description\r\n");
  dir.Write("old/README.TXT", "read me\r\n");
  return std::system(("cd " + Quote((dir.path() / "old").string()) + " && zip -q " + Quote(archive.string()) +
                      " FILE_ID.DIZ README.TXT")
                         .c_str()) == 0;
}

// The tail an append of FILE_ID.DIZ holding `text` writes after the archive
// `file` holds, as a killed run leaves its start behind; nothing when `file`
// holds no archive.
inline std::optional<ArchiveTail> AppendTail(const Bytes& file, const std::string& text) {
  const FoundArchive found = FindArchiveEnd(file.size(), Over(file));
  if (!found.archive) return std::nullopt;
  return BuildTail(*found.archive, found.append_at, {MakeEntry("FILE_ID.DIZ", ToBytes(text), DosStamp{})});
}

// Writes with Python's zipfile an archive of `entries` files dir/fileNNNNN.txt
// with FILE_ID.DIZ ("old description") placed before the `diz_at`-th of them
// (-1: none), and an archive comment of `comment` bytes. Returns the exit
// status (0 when made).
inline int MakeNumberedArchive(const std::filesystem::path& archive, int entries, int diz_at, int comment) {
  int status = 0;
  Capture(
      "python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    n, at, c = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
      "    for i in range(n + 1):\n"
      "        if i == at: z.writestr('FILE_ID.DIZ', b'old description')\n"
      "        if i < n: z.writestr('dir/file%05d.txt' % i, b'x' * (i % 7))\n"
      "    z.comment = bytes(65 + i % 26 for i in range(c))\" " +
          Quote(archive.string()) + " " + std::to_string(entries) + " " + std::to_string(diz_at) + " " +
          std::to_string(comment),
      &status);
  return status;
}

enum class Reader { Unzip, Python, Bsdtar, SevenZip };
inline constexpr std::array<Reader, 3> kReaders{Reader::Unzip, Reader::Python, Reader::Bsdtar};
// With 7-Zip, which reads an archive from its first local header on.
inline constexpr std::array<Reader, 4> kAllReaders{Reader::Unzip, Reader::Python, Reader::Bsdtar, Reader::SevenZip};

// What one reader makes of an archive: its entries and their contents, or
// "error" when it cannot read the archive whole.
inline std::string ReaderView(Reader r, const std::filesystem::path& archive) {
  std::string a = Quote(archive.string());
  int status = 0;
  std::string out;
  switch (r) {
    case Reader::Unzip:
      // 1 is a warning, as for the bytes in front of a concatenated
      // self-extractor; 2 and above are errors.
      Capture("unzip -tqq " + a, &status);
      if (status != 0 && status != 1) return "error";
      return Capture("unzip -Z1 " + a + "; unzip -p " + a + " | md5sum");
    case Reader::Python:
      out = Capture(
          "python3 -c \"import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
          "for i in z.infolist(): print(i.filename, i.CRC, i.file_size)\" " +
              a,
          &status);
      break;
    case Reader::Bsdtar: out = Capture("bsdtar -tf " + a + " && bsdtar -xOf " + a + " | md5sum", &status); break;
    case Reader::SevenZip:
      Capture("7z t -bd " + a, &status);
      if (status != 0) return "error";
      return Capture("7z l -slt -ba " + a + " | grep -E '^(Path|Size|CRC) = '; 7z x -so -bd " + a + " | md5sum");
  }
  return status == 0 ? out : "error";
}

inline const char* ReaderName(Reader r) {
  return r == Reader::Unzip ? "unzip" : r == Reader::Python ? "python zipfile" : r == Reader::Bsdtar ? "bsdtar" : "7z";
}

// An archive of a few entries made by Info-ZIP's zip in `dir`: one text
// that deflates, one random-looking file that is stored.
inline std::filesystem::path MakeZipArchive(const quelt::testing::TempDir& dir, const std::string& name,
                                            int text_lines = 200) {
  std::string text;
  for (int i = 0; i < text_lines; ++i) text += "line " + std::to_string(i) + " of a readme\r\n";
  dir.Write("src/README.TXT", text);
  std::string noise;
  unsigned x = 12345;
  for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  dir.Write("src/DATA.BIN", noise);
  auto archive = dir.path() / name;
  std::system(("cd " + Quote((dir.path() / "src").string()) + " && zip -q -X " + Quote(archive.string()) +
               " README.TXT DATA.BIN")
                  .c_str());
  return archive;
}

}  // namespace quelt::pkzip::testing

namespace quelt::pkzip::testing {

// Put before a command that runs the built archiver under strace: there
// the leak checker of a sanitized build cannot stop the traced program's
// threads, so it is told to leave it out.
#ifdef QUELT_SANITIZED
inline const std::string kNoLeakCheck = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
#else
inline const std::string kNoLeakCheck;
#endif

struct PkzipRun {
  int status = -1;
  std::string output;
};

// Runs the built archiver in `cwd` with the arguments as given.
inline PkzipRun RunPkzip(const std::filesystem::path& cwd, const std::vector<std::string>& args) {
  std::string command = "cd " + Quote(cwd.string()) + " && " + Quote(std::string(QUELT_BIN_DIR) + "/pkzip");
  for (const std::string& a : args) command += " " + Quote(a);
  PkzipRun run;
  run.output = Capture(command, &run.status, true);
  return run;
}

}  // namespace quelt::pkzip::testing
