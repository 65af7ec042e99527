// Ends the test program when a piece of a test takes longer than it may: a
// hang (a FIFO waited on) then fails at once instead of stopping the run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qbx::testing {

class Watchdog {
public:
    explicit Watchdog(int seconds, const char* what) {
        thread_ = std::thread([this, seconds, what] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                std::fprintf(stderr, "hung for %d s: %s\n", seconds, what);
                std::_Exit(124);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace qbx::testing
