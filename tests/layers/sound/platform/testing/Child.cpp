// The tests' platform helpers stand on the platform and talk to the operating system.
#include <grp.h>

#include "platform/files.h"
#include "platform/testing/child.h"
