#include "InterruptCleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "convert/PendingOutput.h"

namespace qbx {

void RemoveTemporariesOnInterrupt() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&stopping, sig);
    }
    // Blocked here, in every thread started after this, and waited for below:
    // the removal then runs as ordinary code, not in a signal handler.
    if (::pthread_sigmask(SIG_BLOCK, &stopping, nullptr) != 0) return;
    std::thread([stopping] {
        int sig = 0;
        if (::sigwait(&stopping, &sig) != 0) return;
        RemovePendingOutputs();
        ::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(sig);
        ::_exit(128 + sig);
    }).detach();
}

}  // namespace qbx
