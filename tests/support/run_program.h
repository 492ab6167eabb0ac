#pragma once
// Runs a command line through the shell and collects what it writes to stdout and stderr
// together; the tests that play the real executable use it.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

// `command` is passed to the shell as it is (quote paths yourself). Returns the exit status,
// or -1 when the command could not be started or did not exit normally.
inline int run_program(const std::string& command, std::string* output) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output->append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The game's executable with `args`.
inline int run_nimbus(const char* exe, const std::string& args, std::string* output) {
    return run_program(std::string("'") + exe + "' " + args, output);
}

}  // namespace testsupport
