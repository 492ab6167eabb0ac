#pragma once
// Registers the benchmark scenario "five_stars" (idempotent).
namespace content {
void register_five_stars_bench();
}
