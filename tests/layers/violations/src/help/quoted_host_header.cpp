// A host header in quotes.
#include "unistd.h"
