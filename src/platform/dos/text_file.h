#pragma once
// Text files by lines, as DOS programs read and write them. Every call
// returns 0 or a DOS error number; the caller checks it at once.
//
// Reading: a line ends at CR; one LF right after the CR belongs to the line
// end; a LF elsewhere is an ordinary character; Ctrl-Z (26) or the physical
// end ends the text, and every further line reads empty. A line longer than
// the receiving width is cut and its rest skipped.
//
// Writing: each line is its bytes and CR LF. The file is written beside its
// target and renamed over it only when every write and the close succeeded,
// so a failed save leaves the old file as it was.
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace quelt::dos {

class TextFile {
 public:
  explicit TextFile(Dos& dos);
  ~TextFile();  // an unclosed file is abandoned: a file being written leaves its target untouched
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  int OpenRead(std::string_view dos_name);
  int Create(std::string_view dos_name);
  // Reads the next line, at most `width` characters of it, into `line`.
  int ReadLine(std::size_t width, std::string& line);
  int WriteLine(std::string_view text);
  int Close();

  // The line in words for a failure this file just returned: its name as
  // opened or created, what the error means, and why where that is known
  // ("FILE_ID.DIZ: access denied (it is read-only)").
  std::string DescribeFailure(int error) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Ends the program with the run-time error report when `error` is not 0,
// the line in words naming the file.
inline void Check(int error, CodeLocation where, const TextFile& file) {
  if (error != 0) RuntimeError(error, where, file.DescribeFailure(error));
}

}  // namespace quelt::dos
