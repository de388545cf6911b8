// The launcher talks to X through libxcb, which its library links.
#pragma once

#include <xcb/xcb.h>

#include "platform/environment.h"
