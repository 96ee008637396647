/*
 * Defines the shared pointer, null until a screen manager publishes itself.
 */
#include "core/ScreenRequests.h"

ScreenRequests* ScreenRequests::instance = nullptr;
