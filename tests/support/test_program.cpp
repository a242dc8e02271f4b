#include "support/test_program.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quelt::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quelt-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::canonical(made);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only test files and directories must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
  auto p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return p;
}

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
