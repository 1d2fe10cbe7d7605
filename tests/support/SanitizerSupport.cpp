// Linked into every test in a sanitizer build (QUORLIN_SANITIZE).
//
// Libraries loaded at run time stay loaded until the process ends: the OpenGL driver, for
// one, is unloaded when the display connection closes, before the leak check at exit. What
// its globals held would then count as leaked, and the frames of its allocations would have
// no names. Kept loaded, the leak check treats it as it does every other library.

#include <dlfcn.h>

extern "C" int dlclose(void *)
{
    return 0;
}
