// A new toolkit header over the console.
#pragma once
#include "platform/console/console.h"
