#include "platform/dos/dos_attributes.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"

namespace quelt::dos {

namespace {

bool InGroup(gid_t gid) {
  static const std::vector<gid_t> groups = [] {
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> g(n > 0 ? n : 0);
    if (n > 0) g.resize(::getgroups(n, g.data()));
    return g;
  }();
  return gid == ::getegid() || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

struct DosStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

DosStamp Pack(std::time_t t) {
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return {(0 << 9) | (1 << 5) | 1, 0};
  int year = tm.tm_year + 1900;
  if (year < 1980) return {(0 << 9) | (1 << 5) | 1, 0};
  if (year > 2107) return {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  auto date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  int sec = std::min(tm.tm_sec, 59);  // a leap second still fits
  auto time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (sec / 2));
  return {date, time};
}

}  // namespace

bool UserMayWrite(const struct stat& st) {
  uid_t uid = ::geteuid();
  // Root may write anything; the owner's bit still decides what DOS shows.
  if (uid == 0 || uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
  if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name) {
  std::uint8_t attr = 0;
  bool dot_entry = host_name == "." || host_name == "..";
  if (!dot_entry && !host_name.empty() && host_name.front() == '.') attr |= kHidden;
  if (S_ISDIR(st.st_mode)) return attr | kDirectory;
  if (!(st.st_mode & S_IWUSR) || !UserMayWrite(st)) attr |= kReadOnly;
  if (S_ISREG(st.st_mode)) attr |= kArchive;
  return attr;
}

std::uint16_t PackDate(std::time_t t) { return Pack(t).date; }
std::uint16_t PackTime(std::time_t t) { return Pack(t).time; }

}  // namespace quelt::dos
