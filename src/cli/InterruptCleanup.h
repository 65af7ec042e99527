// qbxtool stopped by SIGINT, SIGTERM or SIGHUP removes the temporary files of
// the book it was writing before it goes.
#pragma once

namespace qbx {

// Call first thing in main, before any thread starts: the signals are then
// taken by a thread of its own, which removes the temporaries and ends the
// program by the same signal. A signal the program was started ignoring
// (nohup) stays ignored.
void RemoveTemporariesOnInterrupt();

}  // namespace qbx
