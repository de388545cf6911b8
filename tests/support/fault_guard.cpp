#include "support/fault_guard.h"
