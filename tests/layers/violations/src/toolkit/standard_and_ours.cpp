// The standard library and our own headers are for every layer.
#include <cstdio>
#include <vector>
#include "toolkit/window.h"
#include <ui/attributes.h>
