#pragma once
// The developer inspector's read-out of a character: its behaviour and walking direction, its
// target, its path and node, its health, and its navigation agent's state.
#include <string>
#include <vector>

class EnemySubscribe;

std::vector<std::string> describe_character(const EnemySubscribe& brain);
// Shows describe_character under every brain in the inspector.
void install_character_inspector();
