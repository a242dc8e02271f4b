// A base header that uses only the standard library.
#pragma once
#include <string>
