// A program of a layer above the console that calls the terminal library
// through a declaration of its own, since no header of it is in its view.
extern "C" void* initscr();

int main() { return initscr() == nullptr ? 1 : 0; }
