#include "platform/dos/dos.h"

namespace quelt::dos {

struct Dos::Faults {};

Dos::Dos(std::string host_root) : host_root_(std::move(host_root)), faults_(std::make_unique<Faults>()) {}
Dos::~Dos() = default;

std::string Dos::CurrentDirectory() const { return "C:\\"; }
int Dos::ChangeDirectory(std::string_view) { return kPathNotFound; }
std::optional<std::string> Dos::HostPath(std::string_view) const { return std::nullopt; }
std::optional<std::string> Dos::DosPathOf(std::string_view) const { return std::nullopt; }
std::optional<std::uint8_t> Dos::GetAttributes(std::string_view) const { return std::nullopt; }
int Dos::FindFirst(std::string_view, std::uint8_t, DirectorySearch&, DirEntry&) const { return kNoMoreFiles; }
int Dos::FindNext(DirectorySearch&, DirEntry&) const { return kNoMoreFiles; }
std::string Dos::GetEnv(std::string_view) const { return {}; }
ChildResult Dos::RunChild(std::string_view, std::string_view) const { return {}; }
void Dos::InjectFault(FileOp, int, int) {}
void Dos::ClearFaults() {}
int Dos::TakeFault(FileOp) { return 0; }

}  // namespace quelt::dos
