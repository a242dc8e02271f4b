// The environment as a DOS program sees it: PATH in DOS form, nothing else.
#include "platform/dos/environment.h"

#include <cstdlib>
#include <string>

#include "platform/dos/host_directory.h"

namespace quelt::dos {

namespace {

// A relative host entry ("bin", "." or the empty entry, which means the
// current directory) stays relative, each component by its DOS name.
std::string RelativeDosPath(DirectoryCache& cache, std::string_view host_entry) {
  if (host_entry.empty()) return ".";
  std::string dos;
  std::string host_dir = ".";
  std::size_t start = 0;
  while (start <= host_entry.size()) {
    std::size_t end = host_entry.find('/', start);
    if (end == std::string_view::npos) end = host_entry.size();
    std::string_view c = host_entry.substr(start, end - start);
    if (!c.empty()) {
      if (!dos.empty()) dos += '\\';
      dos += DosNameIn(cache, host_dir, c);
      host_dir = JoinHost(host_dir, c);
    }
    start = end + 1;
  }
  return dos.empty() ? "." : dos;
}

}  // namespace

std::string Environment::PathInDosForm(std::string_view host_value) const {
  std::string out;
  if (host_value.empty()) return out;
  bool first = true;
  std::size_t start = 0;
  while (start <= host_value.size()) {
    std::size_t end = host_value.find(':', start);
    if (end == std::string_view::npos) end = host_value.size();
    std::string_view entry = host_value.substr(start, end - start);
    std::optional<std::string> dos;
    if (!entry.empty() && entry.front() == '/')
      dos = drive_.DosPathOf(entry);  // nothing for a directory outside the drive
    else
      dos = RelativeDosPath(drive_.directory_cache(), entry);
    if (dos) {
      if (!first) out += ';';
      out += *dos;
      first = false;
    }
    start = end + 1;
  }
  return out;
}

std::string Environment::Get(std::string_view name) const {
  if (name != "PATH") return {};
  if (path_override_) return *path_override_ ? PathInDosForm(**path_override_) : std::string{};
  const char* value = std::getenv("PATH");
  return value == nullptr ? std::string{} : PathInDosForm(value);
}

void Environment::SetHostPathVariable(std::optional<std::string> host_value) {
  path_override_.emplace(std::move(host_value));
}

}  // namespace quelt::dos
