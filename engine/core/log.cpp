/*
 * Appends each message to one process-wide list of lines, trimming the oldest when the list is
 * full, and echoes it to stderr if that is on.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <deque>

namespace engine::log {
namespace {
struct State {
    std::vector<Line> lines;
    std::size_t capacity = 20000;
    bool echo = true;
};
State& state() {
    static State s;
    return s;
}
void add(bool warn, std::string_view text) {
    State& s = state();
    if (s.lines.size() >= s.capacity) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(s.capacity / 4 + 1));
    }
    s.lines.push_back(Line{warn, std::string(text)});
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", warn ? "warning: " : "", static_cast<int>(text.size()),
                     text.data());
    }
}
}  // namespace

void info(std::string_view text) { add(false, text); }
void warning(std::string_view text) { add(true, text); }
const std::vector<Line>& lines() { return state().lines; }
void clear() { state().lines.clear(); }
void set_echo(bool e) { state().echo = e; }
// The floor keeps the erase in add() in range; a capacity of 0 would erase from an empty vector.
void set_capacity(std::size_t n) { state().capacity = n < 16 ? 16 : n; }
bool contains(std::string_view needle) {
    for (const Line& l : state().lines)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine::log
