// Even the console draws only through its two headers.
#include <cursesw.h>
#include <ncursesw/ncurses.h>
