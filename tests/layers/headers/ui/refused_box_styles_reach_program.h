// A ui header that reaches the program-wide record above it; no source of
// the layer includes it.
#pragma once
#include "program/program.h"
