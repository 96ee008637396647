#pragma once

// The 2D physics interface for game code: the scene's world, rigid bodies, colliders and the
// contact reports handed to the components' contact handlers.
#include "platform/physics/Bounds2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
