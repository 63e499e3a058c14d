#pragma once
// The listener side of the window for engine-layer code that reads platform events (input).
// Game code includes Window.h only, which names no library type.
#include <SDL2/SDL_events.h>

#include "platform/render/Window.h"
