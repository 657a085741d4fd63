// Time as the rank server sees it: milliseconds since the Unix epoch, read through an
// injectable clock so that tests can walk the seven-day window over simulated days.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rankserver {

// Milliseconds since 1970-01-01T00:00:00Z.
using TimeMs = std::int64_t;

// The seven-day board's rolling window: a score counts while now < posted + this.
constexpr TimeMs SEVEN_DAYS_MS = 7LL * 24 * 3600 * 1000;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeMs now() const = 0;
};

// The wall clock.
class SystemClock final : public Clock {
public:
    TimeMs now() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

// A clock that moves only when told to; safe to read from the server's worker threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeMs start = 1'700'000'000'000) : now_(start) {}
    TimeMs now() const override { return now_.load(); }
    void set(TimeMs t) { now_.store(t); }
    void advance(TimeMs dt) { now_.fetch_add(dt); }

private:
    std::atomic<TimeMs> now_;
};

}  // namespace rankserver
