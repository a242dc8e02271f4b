#pragma once
// The environment as a DOS program sees it: PATH in DOS form, nothing else.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/drive.h"

namespace quelt::dos {

class Environment {
 public:
  explicit Environment(const Drive& drive) : drive_(drive) {}

  // Only PATH is ever read; its value in DOS form (C:\USR\BIN;C:\BIN). Empty
  // for any other name or when PATH is not set.
  std::string Get(std::string_view name) const;
  // A host PATH value ("/usr/local/bin:/usr/bin") in DOS form: each entry as
  // its DOS path, joined with ";". Entries outside the drive are left out; a
  // relative entry stays relative (the empty entry is ".").
  std::string PathInDosForm(std::string_view host_value) const;
  // Tests give the host PATH value the program sees instead of the real one;
  // nothing means "not set".
  void SetHostPathVariable(std::optional<std::string> host_value);

 private:
  const Drive& drive_;
  std::optional<std::optional<std::string>> path_override_;
};

}  // namespace quelt::dos
