// The terminal library in the console.
#include <ncursesw/ncurses.h>
#include <term.h>
#include <termios.h>
