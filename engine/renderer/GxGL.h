// The GL headers as the engine includes them: Mesa's libGL exports the 2.x+ entry points, so the
// prototypes are used directly.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
