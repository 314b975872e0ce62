// The mx matrix library: vectors, quaternions, matrices, planes and the GL-style matrix stacks.
#pragma once

#include "engine/mxmath/src/GL/mat4stack.h"
#include "engine/mxmath/src/GL/matrix.h"
#include "engine/mxmath/src/mat3.h"
#include "engine/mxmath/src/mat4.h"
#include "engine/mxmath/src/plane.h"
#include "engine/mxmath/src/quaternion.h"
#include "engine/mxmath/src/utility.h"
#include "engine/mxmath/src/vec3.h"
#include "engine/mxmath/src/vec4.h"
