// Copying texts into the library's fixed buffers: the UTF-8-safe bounded
// copies live in base (the object model uses them too).
#pragma once

#include "base/utf8.h"
