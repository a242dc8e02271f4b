// A ui header that uses the toolkit below it.
#pragma once
#include "toolkit/window.h"
