#pragma once
// The millisecond part (0 to 999) of the wall clock, which the money offers seed the random
// generator from. Windowed runs read the real clock; headless runs derive it from game time, so
// a scripted run draws the same offers every time.
int wall_clock_millisecond();
