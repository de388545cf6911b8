// The shell using storage and the standard library.
#include <vector>

#include "storage/Paths.h"
