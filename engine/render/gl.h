#pragma once
// GL entry points: the subset shared by OpenGL 3.3 core and OpenGL ES 3.0, linked directly
// from the system GL library (glvnd dispatches to whichever context is current).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
