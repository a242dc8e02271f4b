#pragma once
// DOS error numbers as the program reports them, and the run-time error
// report that ends the program on a failed file operation.
#include <cstdint>
#include <string>
#include <string_view>

namespace quelt::dos {

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kDiskFull = 101;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kHardwareFailure = 162;

// The text-file operations a test can make fail.
enum class FileOp { Open, Create, Read, Write, Close };

// Where a failure was detected: shown in the report as SSSS:OOOO. Each call
// site that checks a file operation has its own.
struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// "Runtime error NNN at SSSS:OOOO." followed by CR LF.
std::string RuntimeErrorReport(int number, CodeLocation where);
// What a DOS error number means, in words ("access denied").
std::string DosErrorWords(int number);
// The line under the report that says what failed and on which file:
// "FILE_ID.DIZ: access denied (it is read-only)". Without a file name, the
// words alone; without a detail, no parentheses.
std::string RuntimeErrorExplanation(int number, std::string_view file, std::string_view detail);
// Ends the program with the report, the line in words under it, and the
// error number as exit code.
[[noreturn]] void RuntimeError(int number, CodeLocation where, std::string explanation = {});
// Ends the program when `error` is not 0.
inline void Check(int error, CodeLocation where) {
  if (error != 0) RuntimeError(error, where);
}

}  // namespace quelt::dos
