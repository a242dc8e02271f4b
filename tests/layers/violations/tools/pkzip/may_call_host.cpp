// So may the archiver.
#include <fcntl.h>
