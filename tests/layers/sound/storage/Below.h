// Storage using what lies below it.
#pragma once

#include <string>

#include "platform/files.h"
#include "storage/File32.h"
