// Catches signals above the platform.
#include <signal.h>
