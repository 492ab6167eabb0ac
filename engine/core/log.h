#pragma once
// The debug log: single text lines, plain or warning. Lines are kept in memory (run reports
// carry them) and echoed to stderr unless echo is switched off.
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

struct Line {
    bool warning = false;
    std::string text;
};

void info(std::string_view text);
void warning(std::string_view text);

const std::vector<Line>& lines();
void clear();
void set_echo(bool echo_to_stderr);
// Oldest lines are dropped beyond this many, so a long run keeps a bounded log.
void set_capacity(std::size_t max_lines);
// True when some kept line contains `needle` (tests use it).
bool contains(std::string_view needle);

}  // namespace engine::log
