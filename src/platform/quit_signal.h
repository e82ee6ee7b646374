// The system asking the program to end: Ctrl-C, a closed terminal and a shutdown (SIGINT, SIGHUP,
// SIGTERM) only raise a flag, so that the host finishes its frame and the game saves on its way
// out instead of dying mid-play. Signals belong to the process, so this is the one process-wide
// state; every game running in it sees the same request.
#pragma once

namespace quit_signal {

// Installs the handlers. Also makes a write beyond the file-size limit (SIGXFSZ) fail as an
// error of its own, so it is reported as a failed save instead of killing the game.
void Install();
// True once a quit signal has arrived.
bool Received();

}  // namespace quit_signal
