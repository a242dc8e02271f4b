// Reaches the ui layer above through the source tree.
#include "../ui/attributes.h"
