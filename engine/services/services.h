#pragma once
// Process-wide platform switches the runner sets once.
namespace engine::services {

// True in windowed runs: outside addresses open for real and the review flow shows its
// dialog. Headless runs (the default) log instead.
void set_windowed(bool windowed);
bool windowed();

}  // namespace engine::services
