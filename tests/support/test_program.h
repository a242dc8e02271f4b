#pragma once
// A fresh program over a headless console and a temporary drive C:, so no
// test shares state with another.
#include <filesystem>
#include <memory>
#include <string>

#include "program/program.h"
#include "platform/console/headless_console.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/injected_faults.h"

namespace quelt::testing {

struct TestProgram {
  explicit TestProgram(int rows = 25, bool colour = true, bool mouse = true);
  ~TestProgram();

  TempDir drive;  // drive C:
  console::HeadlessConsole console;
  InjectedFaults faults;  // the text-file operations the test makes fail
  std::unique_ptr<dos::Dos> dos;
  std::unique_ptr<Program> program;
  std::filesystem::path old_cwd;

  Program& p() { return *program; }
  const console::Cell& cell(int col, int row) const { return console.video().at(col, row); }
};

}  // namespace quelt::testing
