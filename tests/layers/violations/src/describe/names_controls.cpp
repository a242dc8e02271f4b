// Names control characters through the terminal library.
#include <unctrl.h>
