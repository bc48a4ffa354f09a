// The real clock: the tick counter from the monotonic clock, the date and time
// from the local time.
#include <ctime>

#include "platform/backend.h"

namespace {

class RealClock : public Clock {
   public:
    uint32_t ticks() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // 18.2 ticks a second: 1193182 / 65536 Hz, kept in integers.
        unsigned long long ns = static_cast<unsigned long long>(ts.tv_sec) * 1000000000ULL +
                                static_cast<unsigned long long>(ts.tv_nsec);
        unsigned long long t = ns / 1000ULL * 1193182ULL / 65536ULL / 1000000ULL;
        return static_cast<uint32_t>(t % 0x1800B0ULL);
    }

    DosDateTime now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        DosDateTime d;
        d.year = local.tm_year + 1900;
        d.month = local.tm_mon + 1;
        d.day = local.tm_mday;
        d.weekday = local.tm_wday;
        d.hour = local.tm_hour;
        d.minute = local.tm_min;
        d.second = local.tm_sec;
        d.hundredths = static_cast<int>(ts.tv_nsec / 10000000L);
        return d;
    }
};

}  // namespace

Clock* real_clock() {
    static RealClock clock;
    return &clock;
}
