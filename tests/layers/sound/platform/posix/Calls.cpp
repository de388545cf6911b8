// The platform talks to the operating system and the window system.
#include <Windows.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>
