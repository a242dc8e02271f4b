/*
 * Cuts a DOS path down to a short name for display: C:\UTIL\LONGNAME1.TAR.GZ gives LONGNAME.TAR,
 * and C:\UTIL\README, which has no extension, gives README with a bare dot after it.
 */
#include "describe/archive_display_name.h"

namespace quelt::describe {

std::string ArchiveDisplayName(std::string_view path) {
  std::size_t dir_end = path.find_last_of("\\:");
  std::string_view file = dir_end == std::string_view::npos ? path : path.substr(dir_end + 1);
  std::size_t dot = file.find('.');
  std::string_view name = file.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : file.substr(dot + 1);
  std::string shown(name.substr(0, 8));
  shown += '.';
  shown += extension.substr(0, 3);
  return shown;
}

}  // namespace quelt::describe
