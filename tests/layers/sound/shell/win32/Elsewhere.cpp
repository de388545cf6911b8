// A source that no target of this "build" compiles (see ../../../layers.cmake): the build
// that compiles it checks it, this one leaves it alone, with the header only it includes.
#include <QString>

#include "Elsewhere.h"
#include "dialogs/Window.h"
