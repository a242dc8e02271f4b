// Draws through the terminal library's C++ classes.
#include <cursesw.h>
