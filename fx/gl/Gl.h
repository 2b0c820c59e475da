// The GL entry points of the framework: loaded by GLEW, once per process, before the first GL call.
#pragma once

#include <GL/glew.h>
