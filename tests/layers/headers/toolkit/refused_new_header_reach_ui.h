// A new toolkit header that reaches ui above it.
#pragma once
#include "ui/attributes.h"
