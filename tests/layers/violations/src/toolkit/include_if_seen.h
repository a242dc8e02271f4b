// Reads differently when a layer above includes it.
#if __has_include(<ui/attributes.h>)
#include <ui/attributes.h>
#endif
