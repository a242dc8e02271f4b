// Keys typed ahead are thrown away once the terminal is handed back, just
// before the archiver runs and again when it has ended (keys typed while it
// ran were meant for it), never when it does not run.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "describe/archiver_run.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using testing::TestProgram;

struct TypeAheadCase {
  const char* what;
  bool archive_quit;
  bool archive_changed;
  std::vector<bool> discards;  // for each discard, whether the terminal was handed back
};

TEST(ArchiverTypeAhead, DiscardedWhileHandedBackOnlyWhenTheArchiverRuns) {
  for (const TypeAheadCase& c :
       {TypeAheadCase{"archiver runs", false, false, {true, true}}, TypeAheadCase{"chooser left", true, false, {}},
        TypeAheadCase{"archive changed", false, true, {}}}) {
    TestProgram t;
    t.p().Settings.ArchiverPath = "C:\\UTIL";
    auto script = t.drive.Write("UTIL/PKZIP.EXE", "#!/bin/sh\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    t.drive.Write("FILES/TEST.ZIP", "archive");
    t.p().ChosenArchive = "C:\\FILES\\TEST.ZIP";
    t.p().ChosenArchiveFile = t.p().dos.IdentifyFile(t.p().ChosenArchive);
    t.p().ArchiveQuit = c.archive_quit;
    if (c.archive_changed) t.p().ChosenArchive = "C:\\FILES\\OTHER.ZIP";
    t.console.PushKey('x');
    RunArchiver(t.p());
    EXPECT_EQ(t.console.type_ahead_discards(), c.discards) << c.what;
  }
}

}  // namespace
}  // namespace quelt::describe
