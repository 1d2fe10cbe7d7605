#pragma once

#include <QString>

// libmpv is loaded when the player first needs it, not when the client starts: linked into
// the executable, its two hundred libraries would be mapped and their symbols resolved before
// main() runs, on every start (about a tenth of a second here). This file's .cpp defines the
// client API's functions (client.h, render.h, stream_cb.h) itself; each loads the library on
// first use (once, from any thread) and calls through to it. Without the library, mpv_create()
// gives NULL and every other call fails with MPV_ERROR_UNINITIALIZED.
namespace quorlin::mpvlib {

// Loads the library now (the calls above do it on first use); true when it is available.
bool load();
// Loads it on a worker thread, so the first playback does not wait for it.
void preload();
// Why the library could not be loaded ("" when it is available); loads it first.
QString loadError();

} // namespace quorlin::mpvlib
