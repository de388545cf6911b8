// Shell code that calls the operating system itself.
#include <unistd.h>
