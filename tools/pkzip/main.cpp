// The stand-in archiver: pkzip [-q] -a [-!] ARCHIVE FILE...
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pkzip/archive_update.h"
#include "pkzip/host_path.h"
#include "pkzip/pkzip_command.h"

#ifndef QUELT_VERSION
#define QUELT_VERSION "unknown"
#endif

namespace {

// The last word when memory runs out outside the update itself: one line,
// written without allocating.
void SayOutOfMemory(const char* archive) {
  // The line is built on the stack, as the heap may have nothing left to give.
  char line[4096];
  int n = std::snprintf(line, sizeof line,
                        "pkzip: %s cannot be updated: there is not enough memory; it was left unchanged.\n", archive);
  // snprintf returns the length the whole line would have had: with a 5000-byte path n passes
  // 4095, and the cut keeps write to the 4095 characters that stand before the closing zero.
  if (n > 0) (void)!::write(2, line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
}

int Run(int argc, char** argv);

// The identity QUELT passes in `variable`, when it is set; false, once said,
// for a value of another form.
bool IdentityFromEnvironment(const char* variable, const std::string& archive,
                             std::optional<quelt::pkzip::ArchiveIdentity>& out) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return true;
  out = quelt::pkzip::ParseArchiveIdentity(value);
  if (!out)
    std::fprintf(stderr, "pkzip: %s=%s is not a device and inode number (DEVICE:INODE); %s was left unchanged.\n",
                 variable, value, archive.c_str());
  return out.has_value();
}

// The archive the command line names: its first argument after the switches.
const char* ArchiveArgument(int argc, char** argv) {
  // Looks at the raw arguments, since what Run parsed is gone once it throws: for -q -a T.ZIP
  // A.TXT it gives T.ZIP.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') return argv[i];
  return "the archive";
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) is then an EFBIG failure
  // that the run reports, the archive left as it was, instead of a sudden
  // end without a word. Ignored rather than blocked: a blocked one would
  // still end the run, silently, once unblocked.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    SayOutOfMemory(ArchiveArgument(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pkzip: %s cannot be updated: %s; it was left unchanged.\n", ArchiveArgument(argc, argv),
                 e.what());
  }
  return 1;
}

namespace {

int Run(int argc, char** argv) {
  using namespace quelt::pkzip;
  auto command = ParsePkzipCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (!command) {
    std::fputs(kPkzipUsage, stderr);
    return 2;
  }
  if (command->kind == PkzipCommand::Kind::Help) {
    std::fputs(kPkzipUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command->kind == PkzipCommand::Kind::Version) {
    std::fputs(PkzipVersionText(QUELT_VERSION).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // What went wrong, and the warning that -! was not honoured, go to the
  // error stream; the progress lines to the output, unless -q.
  if (command->verify) std::fprintf(stderr, "%s\n", kNoVerificationNotice);

  UpdateRequest request;
  request.archive_label = command->archive;
  auto archive = HostPathOf(command->archive);
  if (!archive) {
    std::fprintf(stderr, "pkzip: %s: no such directory\n", command->archive.c_str());
    return 1;
  }
  request.archive_path = *archive;
  if (!IdentityFromEnvironment(kArchiveIdentityVariable, command->archive, request.identity) ||
      !IdentityFromEnvironment(kDescriptionIdentityVariable, command->archive, request.added_file))
    return 1;
  for (const std::string& f : command->files) {
    // The file QUELT saved is named without following a link.
    auto host = HostPathOf(f, !request.added_file);
    if (!host) {
      std::fprintf(stderr, "pkzip: %s: no such directory; %s was left unchanged.\n", f.c_str(),
                   command->archive.c_str());
      return 1;
    }
    request.files.push_back(FileToAdd{EntryNameOf(f), *host});
  }
  ArchiveWriter writer;
  UpdateResult result = AddToArchive(request, writer);
  std::FILE* to = result ? stdout : stderr;
  if (!result || !command->quiet)
    for (const std::string& line : LinesOf(result)) std::fprintf(to, "%s\n", line.c_str());
  return result ? 0 : 1;
}

}  // namespace
