#pragma once
// A btrfs file system on a loop image, mounted for the life of the object,
// for tests and benchmarks of block sharing. Needs root, mkfs.btrfs and loop
// devices; where any is missing, `why_not()` says which, and nothing is
// mounted.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quelt::testing {

class BtrfsImage {
 public:
  // An image of `mib` MiB in `dir`, mounted at dir/mnt.
  BtrfsImage(const std::filesystem::path& dir, int mib) : image_(dir / "btrfs.img"), mount_(dir / "mnt") {
    if (::geteuid() != 0) {
      why_not_ = "loop mounts need root";
      return;
    }
    if (std::system("command -v mkfs.btrfs >/dev/null 2>&1") != 0) {
      why_not_ = "mkfs.btrfs is not installed (package btrfs-progs)";
      return;
    }
    std::filesystem::create_directories(mount_);
    const std::string img = Quoted(image_), mnt = Quoted(mount_);
    if (std::system(
            ("truncate -s " + std::to_string(mib) + "M " + img + " && mkfs.btrfs -q -f " + img + " >/dev/null 2>&1")
                .c_str()) != 0) {
      why_not_ = "mkfs.btrfs failed on the image";
      return;
    }
    if (std::system(("mount -o loop " + img + " " + mnt + " >/dev/null 2>&1").c_str()) != 0) {
      why_not_ = "this machine can't mount a loop image";
      return;
    }
    mounted_ = true;
  }
  ~BtrfsImage() {
    if (mounted_) std::system(("umount " + Quoted(mount_) + " >/dev/null 2>&1").c_str());
    std::error_code ec;
    std::filesystem::remove(image_, ec);
  }
  BtrfsImage(const BtrfsImage&) = delete;
  BtrfsImage& operator=(const BtrfsImage&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return mount_; }

 private:
  static std::string Quoted(const std::filesystem::path& p) {
    std::string q = "'";
    for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::filesystem::path image_, mount_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace quelt::testing
