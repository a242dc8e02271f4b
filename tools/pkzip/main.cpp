// The stand-in archiver: pkzip -a [-!] ARCHIVE FILE...
#include <cstdio>
#include <string>
#include <vector>

#include "pkzip/archive_update.h"
#include "pkzip/host_path.h"
#include "pkzip/pkzip_command.h"

int main(int argc, char** argv) {
  using namespace quelt::pkzip;
  auto command = ParsePkzipCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (!command) {
    std::fputs(kPkzipUsage, stderr);
    return 2;
  }
  if (command->verify) std::puts(kNoVerificationNotice);

  UpdateRequest request;
  request.archive_label = command->archive;
  auto archive = HostPathOf(command->archive);
  if (!archive) {
    std::printf("pkzip: %s: no such directory\n", command->archive.c_str());
    return 1;
  }
  request.archive_path = *archive;
  for (const std::string& f : command->files) {
    auto host = HostPathOf(f);
    if (!host) {
      std::printf("pkzip: %s: no such directory; %s was left unchanged.\n", f.c_str(), command->archive.c_str());
      return 1;
    }
    request.files.push_back(FileToAdd{EntryNameOf(f), *host});
  }
  ArchiveWriter writer;
  UpdateResult result = AddToArchive(request, writer);
  for (const std::string& line : result.lines) std::puts(line.c_str());
  return result.ok ? 0 : 1;
}
