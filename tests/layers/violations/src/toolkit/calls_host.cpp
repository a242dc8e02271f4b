// A toolkit file that calls the host.
#include <unistd.h>
#include <vector>
