/*
 * Makes SIGINT, SIGTERM and SIGHUP remove pending output files before the program ends. The
 * handler only writes the signal number to a pipe; a detached thread reading it does the removal
 * and then ends the program by that same signal.
 */
#include "InterruptCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "PendingOutput.h"

namespace qbx {

namespace {

int wakeUp[2] = {-1, -1};

// All a handler may do: tell the waiting thread which signal came.
void OnStop(int sig) {
    const int saved = errno;
    const unsigned char which = static_cast<unsigned char>(sig);
    // write is async-signal-safe; errno is saved and restored so the interrupted code sees no
    // change.
    [[maybe_unused]] const ssize_t n = ::write(wakeUp[1], &which, 1);
    errno = saved;
}

}  // namespace

void RemoveTemporariesOnInterrupt() {
    // A second call does nothing; if the pipe cannot be made, no handler is installed.
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC) != 0) return;
    std::thread([] {
        unsigned char sig = 0;
        while (::read(wakeUp[0], &sig, 1) != 1)
            if (errno != EINTR) return;
        RemovePendingOutputs();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        ::_exit(128 + sig);
    }).detach();
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A signal that is ignored, or whose state cannot be read, keeps what it had.
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction stop {};
        stop.sa_handler = OnStop;
        stop.sa_flags = SA_RESTART;
        sigemptyset(&stop.sa_mask);
        ::sigaction(sig, &stop, nullptr);
    }
}

}  // namespace qbx
