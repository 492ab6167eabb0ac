#include "game/characters/ragdoll_helper.h"

NIMBUS_REGISTER(RagdollHelper) { t.field("ragdolled", &RagdollHelper::ragdolled); }
