// nimbus: the windowed player, the headless runner and the benchmark scenarios in one
// executable. The runner lives in the engine; this registers the game with it (its content,
// or the demo scene alone in a build without content) and reads the command line.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/demo_scene.h"
#include "engine/runtime/runtime.h"
#ifdef NIMBUS_WITH_CONTENT
#include "content/register.h"
#endif

namespace {

void register_game() {
    demo::register_demo();
#ifdef NIMBUS_WITH_CONTENT
    content::register_scenes();
    engine::runtime::GameInfo info = content::game_info();
    info.summary_keys.push_back("demo");
    engine::runtime::set_game_info(std::move(info));
#else
    engine::runtime::set_game_info({.title = "Nimbus City",
                                    .organisation = "Nimbus",
                                    .app = "Nimbus City",
                                    .default_scene = demo::kDemoScene,
                                    .summary_keys = {"demo"}});
#endif
}

}  // namespace

int main(int argc, char** argv) {
    register_game();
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
    return engine::runtime::run(parsed.options);
}
