#include "game/traffic/ai_manager.h"

NIMBUS_REGISTER(AI_Manager) { (void)t; }
