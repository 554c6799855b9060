// The hover unit's output limits stand in its face; this name is kept for
// the includes that still read them from here.
#pragma once

#include "kestrel/face.h"
