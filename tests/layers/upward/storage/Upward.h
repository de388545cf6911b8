// A storage header that reaches into the shell above it.
#pragma once

#include "shell/Startup.h"
