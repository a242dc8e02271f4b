// QUELT.CFG read into Settings: whatever an editor left in the file, each of
// the four settings is its line by the DOS line rules, the two directories
// whole and the two answers cut to their own size, and nothing is read past
// the data.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/program_files_adapter.h"
#include "fuzz_input.h"
#include "reference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const quelt::config::Settings& s = quelt::fuzz::LoadConfigText(text);
  const std::vector<std::string> want = quelt::fuzz::ReferenceLines(text);
  auto expect = [&](std::size_t i, std::size_t capacity) { return quelt::fuzz::ReferenceLine(want, i, capacity); };
  FUZZ_CHECK(s.ProgramPath == expect(0, std::string::npos));
  FUZZ_CHECK(s.ArchiverPath == expect(1, std::string::npos));
  FUZZ_CHECK(s.AuthenticityVerification == expect(2, s.AuthenticityVerification.kCapacity));
  FUZZ_CHECK(s.DefaultZipComment == expect(3, s.DefaultZipComment.kCapacity));
  return 0;
}
