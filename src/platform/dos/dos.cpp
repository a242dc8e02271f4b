// The DOS layer's drive and its fault seam.
#include "platform/dos/dos.h"

#include <stdlib.h>

#include <climits>
#include <vector>

#include "platform/dos/host_directory.h"

namespace quelt::dos {

struct Dos::Faults {
  struct Pending {
    FileOp op;
    int error;
    int countdown;
  };
  std::vector<Pending> pending;
};

namespace {

// The drive root as the host names it after symbolic links, so it compares
// with what getcwd() reports.
std::string CanonicalRoot(std::string root) {
  char buf[PATH_MAX];
  if (::realpath(root.c_str(), buf) != nullptr) return buf;
  return root;
}

}  // namespace

Dos::Dos(std::string host_root) : host_root_(CanonicalRoot(std::move(host_root))), faults_(std::make_unique<Faults>()),
      directories_(std::make_unique<DirectoryCache>()) {}
Dos::~Dos() = default;

void Dos::InjectFault(FileOp op, int error, int countdown) {
  faults_->pending.push_back({op, error, countdown < 1 ? 1 : countdown});
}

void Dos::ClearFaults() { faults_->pending.clear(); }

int Dos::TakeFault(FileOp op) {
  int error = 0;
  auto& pending = faults_->pending;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->op == op && --it->countdown == 0) {
      if (error == 0) error = it->error;
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  return error;
}

}  // namespace quelt::dos
