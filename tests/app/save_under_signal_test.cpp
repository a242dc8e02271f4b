// A signal that ends the program in the middle of a save: the terminal's
// fatal-signal path removes the temporary file, and the old file stays as it
// was. Each case runs in a child that dies of the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>

#include "platform/console/terminal_restore.h"
#include "platform/dos/text_file.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;

class SaveUnderSignal : public ::testing::TestWithParam<int> {};

TEST_P(SaveUnderSignal, LeavesNoTemporaryAndTheOldFile) {
  testing::TestDrive t;
  t.drive.Write("FILE_ID.DIZ", "old description\r\n");
  const int sig = GetParam();
  EXPECT_EXIT(
      {
        // The signal ends the process only with its default disposition,
        // which a run under nohup, or as a script's background job, does not
        // hand down (SIGHUP, SIGINT ignored), nor a blocked mask.
        ::signal(sig, SIG_DFL);
        sigset_t just;
        sigemptyset(&just);
        sigaddset(&just, sig);
        ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
        console::terminal_restore::Install(-1, -1, termios{}, -1);
        TextFile file(*t.dos);
        if (ErrorNumber(file.Create("FILE_ID.DIZ")) != 0 || ErrorNumber(file.WriteLine("half written")) != 0)
          std::_Exit(1);
        ::raise(sig);
        std::_Exit(2);
      },
      ::testing::KilledBySignal(sig), "");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.drive.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"FILE_ID.DIZ"});
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), "old description\r\n");
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SaveUnderSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace quelt::dos
