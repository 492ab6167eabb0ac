// nimbus: the windowed player, the headless runner and the benchmark scenarios in one
// executable. Everything lives in the engine's runtime; this only reads the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#ifdef NIMBUS_WITH_CONTENT
#include "content/register.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::runtime::ParseResult parsed = engine::runtime::parse_options(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "nimbus: %s\n\n%s", parsed.error.c_str(), engine::runtime::usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(engine::runtime::usage().c_str(), stdout);
        return 0;
    }
#ifdef NIMBUS_WITH_CONTENT
    content::register_scenes();
#endif
    return engine::runtime::run(parsed.options);
}
