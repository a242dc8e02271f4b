// Hides the name of a header above in a macro.
#define ABOVE <ui/attributes.h>
#include ABOVE
