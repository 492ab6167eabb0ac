#pragma once
// The characters' shared statics, and the one reset that puts them back to their values at
// construction (a new play of the scene, each test): the rest radius, the last shot's offset
// and target, the shared default health, the population's wander counter they read, and the
// tally of their shots and blows.
void reset_character_shared_state();
