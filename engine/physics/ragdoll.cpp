#include "engine/physics/ragdoll.h"
