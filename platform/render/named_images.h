#pragma once

// The named-image hook lives with the graphics types, where views that draw
// themselves reach it.
#include "graphics/named_images.h"
