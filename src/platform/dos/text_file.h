#pragma once
// Text files by lines, as DOS programs read and write them. Every call
// returns its result or the DOS error number that stopped it; the caller
// checks it at once.
//
// Reading: a line ends at CR; one LF right after the CR belongs to the line
// end; a LF elsewhere is an ordinary character; Ctrl-Z (26) or the physical
// end ends the text, and every further line reads empty. A line longer than
// the receiving width is cut and its rest skipped.
//
// Writing: each line is its bytes and CR LF. The file is written as a new
// version in its directory, held open from Create on (unnamed where the file
// system allows, so a killed save leaves no name), and takes the old one's
// place only when every write and the close succeeded: a failed save leaves
// the old file as it was.
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/dos_result.h"
#include "platform/dos/held_file.h"
#include "platform/io/durable_replace.h"

namespace quelt::dos {

class TextFile {
 public:
  explicit TextFile(Dos& dos);
  ~TextFile();  // an unclosed file is abandoned: a file being written leaves its target untouched
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Whether reading follows a symbolic link named `dos_name`. Not followed,
  // a link opens as no file at all (2, "it is a symbolic link").
  enum class Links { Followed, NotFollowed };
  Result<> OpenRead(std::string_view dos_name, Links links = Links::Followed);
  // `links` says what a symbolic link at the name gets: replaced by a fresh
  // file that takes nothing from its target, or written through (its final
  // target replaced, the link kept).
  Result<> Create(std::string_view dos_name, io::LinkPolicy links = io::LinkPolicy::ReplaceLink);
  // The next line, at most `width` characters of it.
  Result<std::string> ReadLine(std::size_t width);
  Result<> WriteLine(std::string_view text);
  Result<> Close();
  // The file the last Close of a created file put in place, held open (an
  // empty hold when there is none): its identity names it and no other file
  // for as long as it is held, whatever takes its name meanwhile.
  HeldFile TakeWrittenFile();

  // The line in words for a failure this file just returned: its name as
  // opened or created, what the error means, and why where that is known
  // ("FILE_ID.DIZ: access denied (it is read-only)").
  std::string DescribeFailure(int error) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Ends the program with the run-time error report when the call failed, the
// line in words naming the file; otherwise gives its value.
inline void Check(const Result<>& r, CodeLocation where, const TextFile& file) {
  if (!r) RuntimeError(r.error(), where, file.DescribeFailure(r.error()));
}
template <class T>
T Check(Result<T> r, CodeLocation where, const TextFile& file) {
  if (!r) RuntimeError(r.error(), where, file.DescribeFailure(r.error()));
  return std::move(r).value();
}

}  // namespace quelt::dos
