#include "recovery_fixture.h"
