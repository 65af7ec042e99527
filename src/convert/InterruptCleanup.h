// A program stopped by SIGINT, SIGTERM or SIGHUP removes the temporary files
// of the books it was writing before it goes.
#pragma once

namespace qbx {

// Call early in main. The signals' handler only wakes a thread of its own,
// which removes the temporaries and ends the program by the same signal; no
// signal is blocked, so programs started later inherit nothing. A signal the
// program was started ignoring (nohup) stays ignored.
void RemoveTemporariesOnInterrupt();

}  // namespace qbx
