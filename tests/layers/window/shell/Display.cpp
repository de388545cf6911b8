// Shell code that talks to X itself: only the launcher links libxcb.
#include <xcb/xcb.h>
