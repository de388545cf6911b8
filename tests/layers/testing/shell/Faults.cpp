// Shell code that uses the tests' fault plan, which no layer links.
#include "platform/testing/fault.h"
