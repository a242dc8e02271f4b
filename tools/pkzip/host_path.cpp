#include "pkzip/host_path.h"

#include <sys/stat.h>

#include <cctype>

#include "platform/dos/dos.h"

namespace quelt::pkzip {

bool LooksLikeDosPath(const std::string& path) {
  bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || path.find('\\') != std::string::npos;
}

std::optional<std::string> HostPathOf(const std::string& path, bool links_followed) {
  if (LooksLikeDosPath(path)) return dos::Dos("/").HostPath(path);
  auto exists = [links_followed](const std::string& p) {
    struct stat st {};
    return (links_followed ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
  };
  if (exists(path)) return path;
  // A plain name the host lacks may still be a DOS name of a host file
  // (FILE_ID.DIZ for file_id.diz).
  if (auto via_dos = dos::Dos("/").HostPath(path); via_dos && exists(*via_dos)) return via_dos;
  return path;
}

}  // namespace quelt::pkzip
