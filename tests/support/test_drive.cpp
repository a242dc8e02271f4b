#include "support/test_drive.h"

namespace quelt::testing {

TestDrive::TestDrive() : old_cwd(std::filesystem::current_path()) {
  // The drive's root is current, as after "cd \" on DOS.
  std::filesystem::current_path(drive.path());
  dos = std::make_unique<dos::Dos>(drive.path().string(), &faults);
}

TestDrive::~TestDrive() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd, ec);
}

}  // namespace quelt::testing
