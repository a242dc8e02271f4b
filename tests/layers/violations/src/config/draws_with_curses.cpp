// A subsystem that draws with the terminal library.
#include <curses.h>
