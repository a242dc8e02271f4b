#pragma once
// The DOS layer's results: a value, or the DOS error number that stopped it
// (2 no such file, 3 no such directory, 5 access denied, 101 disk full, ...),
// the number the run-time error report shows and the program ends with.
#include "platform/base/expected.h"

namespace quelt::dos {

template <class T = void>
using Result = Expected<T, int>;

// 0 for a success, else the error number: what DOS's IOResult gives.
template <class T>
int ErrorNumber(const Result<T>& r) {
  return r ? 0 : r.error();
}
// A result from an error number, 0 meaning success.
inline Result<> FromErrorNumber(int error) {
  if (error != 0) return Fail(error);
  return {};
}

}  // namespace quelt::dos
