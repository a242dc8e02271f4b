/*
 * Puts DOS error numbers into words and throws ProgramEnd with the number, a fixed-format report
 * and an explanation. RuntimeError makes the explanation itself when given none, through
 * RuntimeErrorExplanation and DosErrorWords.
 */
#include <cstdio>

#include "platform/dos/dos_errors.h"
#include "platform/base/program_end.h"

namespace quelt::dos {

std::string RuntimeErrorReport(int number, CodeLocation where) {
  char buf[64];
  // Error 5 at segment 1, offset 42 reads "Runtime error 005 at 0001:002A."
  std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.\r\n", number, where.segment, where.offset);
  return buf;
}

std::string DosErrorWords(int number) {
  switch (number) {
    case kFileNotFound: return "no such file";
    case kPathNotFound: return "no such directory";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kNoMoreFiles: return "no more files";
    case kDiskFull: return "disk full";
    case kFileNotOpen: return "file not open";
    case kWriteProtected: return "write-protected (read-only file system)";
    case kDriveNotReady: return "drive not ready";
    case kHardwareFailure: return "input/output error";
    default: break;
  }
  // Numbers up to 31 above kWriteProtected that have no case of their own are given by their
  // distance from it: kWriteProtected + 7 would read "critical disk error 7".
  if (number > kWriteProtected && number <= kWriteProtected + 31)
    return "critical disk error " + std::to_string(number - kWriteProtected);
  return "DOS error " + std::to_string(number);
}

std::string RuntimeErrorExplanation(int number, std::string_view file, std::string_view detail) {
  std::string line;
  // An empty file or detail drops out together with its punctuation.
  if (!file.empty()) line.append(file).append(": ");
  line += DosErrorWords(number);
  if (!detail.empty()) line.append(" (").append(detail).append(")");
  return line;
}

void RuntimeError(int number, CodeLocation where, std::string explanation) {
  if (explanation.empty()) explanation = RuntimeErrorExplanation(number, {}, {});
  throw ProgramEnd{number, RuntimeErrorReport(number, where), std::move(explanation)};
}

}  // namespace quelt::dos
