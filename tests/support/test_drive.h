#pragma once
// A temporary drive C: with the DOS services over it, its root the current
// directory, for the tests of the DOS layer and everything above it.
#include <filesystem>
#include <memory>

#include "platform/dos/dos.h"
#include "support/injected_faults.h"
#include "support/temp_dir.h"

namespace quelt::testing {

struct TestDrive {
  TestDrive();
  ~TestDrive();
  TestDrive(const TestDrive&) = delete;
  TestDrive& operator=(const TestDrive&) = delete;

  TempDir drive;  // drive C:
  std::filesystem::path old_cwd;
  InjectedFaults faults;  // the text-file operations the test makes fail
  std::unique_ptr<dos::Dos> dos;
};

}  // namespace quelt::testing
