// Walks out of its own folder through the view's link.
#include <toolkit/../ui/attributes.h>
