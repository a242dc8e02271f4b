// A base header that reaches io, which base does not link.
#pragma once
#include "platform/io/unique_fd.h"
