// The platform may call the host.
#include <sys/stat.h>
#include <unistd.h>
#include "platform/io/fd_io.h"
