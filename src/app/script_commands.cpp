#include "app/script_commands.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "describe/script_description.h"
#include "describe/script_insert.h"
#include "platform/base/program_end.h"
#include "platform/console/charset_choice.h"
#include "platform/console/headless_console.h"
#include "platform/io/fd_io.h"
#include "platform/zip/entry_text.h"
#include "program/program.h"
#include "program/records/description_lines.h"

namespace quelt::app {

namespace {

// More text than this is no description: it is not read on.
constexpr std::size_t kLargestInput = 1 << 20;

void Write(std::FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

// One line on standard error, in the terminal's character set.
void Complain(const console::TerminalCharset& charset, std::string_view line) {
  Write(stderr, "quelt: " + console::EncodeForTerminal(charset, line) + "\n");
}

// The terminal's character set, as the full screen would take it; nothing,
// with the line said, when QUELT_CHARSET names none.
std::optional<console::TerminalCharset> TerminalCharsetOrComplain() {
  const char* term = std::getenv("TERM");
  auto charset = console::SetUpTerminalCharset(term == nullptr ? "" : term);
  if (!charset) {
    Write(stderr, "quelt: " + charset.error() + "\n");
    return std::nullopt;
  }
  return std::move(charset).value();
}

// The archive's DOS path, from the path given on the command line.
std::optional<std::string> ArchiveDosPath(dos::Dos& dos, const std::string& given) {
  if (given.empty()) return std::nullopt;
  return dos.DosPathOf(given);
}

// The bytes of the description's file, or of standard input; nothing when
// they cannot be read or are more than any description.
std::optional<std::string> ReadInput(const std::optional<std::string>& file) {
  std::string bytes;
  // One byte more than any description says whether there is more.
  const int error = file ? io::ReadFileUpTo(file->c_str(), kLargestInput + 1, bytes)
                         : io::ReadUpTo(io::kStandardInput, kLargestInput + 1, bytes);
  if (error != 0) return std::nullopt;
  return bytes;
}

std::string_view ProblemWords(zip::EntryTextProblem problem) {
  switch (problem) {
    case zip::EntryTextProblem::NoArchive: return "is not a ZIP archive that can be read";
    case zip::EntryTextProblem::NoEntry: return "holds no FILE_ID.DIZ";
    case zip::EntryTextProblem::Encrypted: return "holds a FILE_ID.DIZ that is encrypted";
    case zip::EntryTextProblem::Damaged: return "holds a FILE_ID.DIZ that is damaged";
  }
  return "holds no FILE_ID.DIZ";
}

}  // namespace

int InsertCommand(dos::Dos& dos, const CommandLine& line) {
  const auto charset = TerminalCharsetOrComplain();
  if (!charset) return 2;
  const auto input = ReadInput(line.input);
  if (!input) {
    Complain(*charset, (line.input ? *line.input : std::string("standard input")) + " cannot be read");
    return 2;
  }
  if (input->size() > kLargestInput) {
    Complain(*charset, "the description's text is larger than 1 MiB; nothing was added");
    return 1;
  }
  auto lines = describe::DecodeScriptText(*input, line.cp437 ? std::nullopt : charset);
  if (!lines) {
    Complain(*charset, lines.error() + "; nothing was added");
    return 1;
  }
  auto fitted = describe::FitDescription(*lines, line.cut);
  if (!fitted) {
    Complain(*charset, fitted.error() + "; nothing was added");
    return 1;
  }
  const auto archive = ArchiveDosPath(dos, line.archive);
  if (!archive) {
    Complain(*charset, line.archive + " is no archive; nothing was added");
    return 1;
  }
  // Start's own pieces run over a console that shows nothing: no screen of
  // theirs is reached without a terminal, and the lines come back here.
  console::HeadlessConsole quiet;
  Program program(quiet, dos);
  try {
    const describe::ScriptResult result = describe::InsertDescription(
        program, *archive, *fitted, [&](std::string_view said) { Complain(*charset, said); });
    for (const std::string& l : result.lines) Complain(*charset, l);
    if (result.exit_code == 0 && !fitted->dropped.empty()) Complain(*charset, fitted->dropped);
    return result.exit_code;
  } catch (const ProgramEnd& end) {
    // The report's line and the line in words, as one line.
    std::string said = end.report;
    while (!said.empty() && (said.back() == '\r' || said.back() == '\n' || said.back() == '.')) said.pop_back();
    Complain(*charset, end.explanation.empty() ? said : said + ": " + end.explanation);
    return 1;  // a failure, whatever code the full-screen run would end with
  }
}

int ShowCommand(const CommandLine& line) {
  const auto charset = TerminalCharsetOrComplain();
  if (!charset) return 2;
  // Only read: the path is the host's, as given, with no DOS form needed.
  const zip::EntryLines text =
      zip::ReadHostArchiveEntryLines(line.archive, std::nullopt, describe::kDescriptionFileName,
                                     describe::kDescriptionLineCount, describe::kDescriptionWidth);
  if (!text) {
    Complain(*charset, line.archive + " " + std::string(ProblemWords(text.error())));
    return 1;
  }
  std::size_t shown = text->size();
  while (shown > 0 && (*text)[shown - 1].empty()) --shown;
  std::string out;
  for (std::size_t i = 0; i < shown; ++i) out += console::EncodeForTerminal(*charset, (*text)[i]) + "\n";
  Write(stdout, out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace quelt::app
