#pragma once
// One program over a headless console and a temporary drive C:, shared by
// every run of a fuzz target, and the file operations the targets drive
// through it: QUELT.CFG read into Settings, FILE_ID.DIZ loaded and saved.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/config_file.h"
#include "describe/description_file.h"
#include "support/test_program.h"

namespace quelt::fuzz {

inline testing::TestProgram& SharedProgram() {
  static const bool in_memory = [] {
    // Saving flushes every file to the disk; on a memory file system that
    // costs nothing, so runs go by the thousand a second.
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    return true;
  }();
  (void)in_memory;
  static auto program = [] {
    auto made = std::make_unique<testing::TestProgram>();
    // The fuzzer reads its corpus by relative names: the program's current
    // directory is its drive's root only while it runs (DriveCurrent).
    std::filesystem::current_path(made->old_cwd);
    return made;
  }();
  return *program;
}

// The drive's root current while it lives, as the program expects it.
class DriveCurrent {
 public:
  DriveCurrent() : back_(std::filesystem::current_path()) {
    std::filesystem::current_path(SharedProgram().drive.path());
  }
  ~DriveCurrent() { std::filesystem::current_path(back_); }
  DriveCurrent(const DriveCurrent&) = delete;
  DriveCurrent& operator=(const DriveCurrent&) = delete;

 private:
  std::filesystem::path back_;
};

inline void WriteDriveFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(SharedProgram().drive.path() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadDriveFile(const std::string& name) { return SharedProgram().drive.Read(name); }

// QUELT.CFG in the drive's root holds `bytes`; Settings as they read it.
inline const config::Settings& LoadConfigText(const std::string& bytes) {
  Program& p = SharedProgram().p();
  DriveCurrent current;
  WriteDriveFile("QUELT.CFG", bytes);
  p.Settings = config::Settings{};
  p.ConfigPath = "C:\\QUELT.CFG";
  config::LoadSettings(p);
  return p.Settings;
}

// FILE_ID.DIZ in the current directory holds `bytes`; DescriptionLines as
// they read it.
inline describe::DescriptionLines& LoadDescriptionText(const std::string& bytes) {
  Program& p = SharedProgram().p();
  DriveCurrent current;
  WriteDriveFile("FILE_ID.DIZ", bytes);
  p.DescriptionLines = describe::DescriptionLines{};
  describe::LoadDescriptionFile(p);
  return p.DescriptionLines;
}

// DescriptionLines saved to FILE_ID.DIZ and read back into fresh lines.
inline describe::DescriptionLines SaveAndReload() {
  Program& p = SharedProgram().p();
  DriveCurrent current;
  describe::SaveDescriptionFile(p);
  p.DescriptionLines = describe::DescriptionLines{};
  describe::LoadDescriptionFile(p);
  return p.DescriptionLines;
}

}  // namespace quelt::fuzz
