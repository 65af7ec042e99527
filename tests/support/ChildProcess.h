// Runs a piece of a test in a child process with a time limit and, where the
// build allows it, a memory limit: a hang or a huge allocation then fails the
// test instead of stalling or starving the machine.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

namespace qbx::testing {

// The address sanitizer reserves far more address space than any sensible limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
#else
constexpr bool kCanLimitMemory = true;
#endif

// The child's exit status (0 when `body` returns true, 1 when false, 2 when
// it raised), or -1 when it was killed (time limit, abort).
inline int RunInChild(const std::function<bool()>& body, unsigned seconds = 10, uint64_t memoryBytes = 0) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        if (memoryBytes && kCanLimitMemory) {
            const rlimit limit{memoryBytes, memoryBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        try {
            ::_exit(body() ? 0 : 1);
        } catch (...) {
            ::_exit(2);  // never back into the test runner
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qbx::testing
