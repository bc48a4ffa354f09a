// Figures of several runs and the goals a benchmark keeps. Every figure is
// taken in at least RUNS runs and shown as median [min-max]; a ratio is the
// median of the per-run ratios, the two sides of a run interleaved. A goal
// missed is printed and makes the program exit 1, which stops `make bench`.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

constexpr int RUNS = 5;

struct Figure {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        size_t n = s.size();
        if (n == 0) return 0;
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    double min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

// "median [min-max]" with the given printf format for each number, scaled.
inline std::string span(const Figure& f, const char* fmt = "%.2f", double scale = 1) {
    char m[32], lo[32], hi[32], out[112];
    std::snprintf(m, sizeof m, fmt, f.median() * scale);
    std::snprintf(lo, sizeof lo, fmt, f.min() * scale);
    std::snprintf(hi, sizeof hi, fmt, f.max() * scale);
    std::snprintf(out, sizeof out, "%s [%s-%s]", m, lo, hi);
    return out;
}

inline int& goals_missed() {
    static int n = 0;
    return n;
}

// Prints the goal as met or missed; a missed goal is counted.
inline void goal(bool met, const char* fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::printf("%s: %s\n", met ? "goal met" : "GOAL MISSED", text);
    std::fflush(stdout);
    if (!met) goals_missed()++;
}

// The exit status of a benchmark: 1 when a goal was missed.
inline int goals_status() {
    if (goals_missed()) std::printf("%d goal(s) missed\n", goals_missed());
    return goals_missed() ? 1 : 0;
}

}  // namespace bench
