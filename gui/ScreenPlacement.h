// Where windows go: an interface position of the graphics facade's table by
// id ((0, 0) without a facade or for an unknown id), and the screen size of
// the window manager (1024 x 768 without one).
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"

VyLib::IntPos UIPosition(int32_t id);
VyLib::IntPos ScreenSize();
