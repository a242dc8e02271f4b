#include "support/test_program.h"

namespace quelt::testing {

TestProgram::TestProgram(int rows, bool colour, bool mouse)
    : console(rows, colour, mouse), old_cwd(std::filesystem::current_path()) {
  // The drive's root is current, as after "cd \" on DOS.
  std::filesystem::current_path(drive.path());
  dos = std::make_unique<dos::Dos>(drive.path().string(), &faults);
  program = std::make_unique<Program>(console, *dos);
}

TestProgram::~TestProgram() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd, ec);
}

}  // namespace quelt::testing
