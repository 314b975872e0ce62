// Model-view, projection and texture matrix stacks with a GL-style interface. Main thread only.
#pragma once

#include "engine/mxmath/src/mat4.h"

#define MX_GL_MODELVIEW 0x1700
#define MX_GL_PROJECTION 0x1701
#define MX_GL_TEXTURE 0x1702

void mxGLMatrixMode(int mode);
void mxGLPushMatrix(void);
void mxGLPopMatrix(void);
void mxGLLoadIdentity(void);
void mxGLLoadMatrix(const mxMat4* pIn);
void mxGLMultMatrix(const mxMat4* pIn);
void mxGLTranslatef(float x, float y, float z);
// Angle in degrees; the axis need not be unit length.
void mxGLRotatef(float angle, float x, float y, float z);
void mxGLScalef(float x, float y, float z);
// Copies the top of the stack of mode; any other mode leaves pOut untouched.
void mxGLGetMatrix(int mode, mxMat4* pOut);
void mxGLFreeAll(void);
