#pragma once
// The market's preview figure plays the hero's own clips, whose events name the hero's hit and
// sound handlers. The preview components receive those events and do nothing with them, so the
// events find a receiver instead of warning.
#include <initializer_list>

namespace market_detail {

inline constexpr std::initializer_list<const char*> kPreviewEvents = {
    "LeftPunchHitAnim",        "LeftPunchHitRoundAnim",   "Hit_Rabbit_Punch_Left",
    "RightPunchHitAnim",       "Right_Punch_Overhand",    "Hit_Rabbit_Punch_Right",
    "LeftKickMidHitAnim",      "LeftKickMidComboHitAnim", "RightKickUpperHitAnim",
    "RightKickMidHitAnim",     "RightKickDownHitAnim",    "RightKickLowRoundHitAnim",
    "Hit_Right_Kick_Uppercut", "Left_Punch_Sound_Effect", "Right_Punch_Sound_Effect",
    "Left_Kick_Sound_Effect",  "Right_Kick_Sound_Effect"};

// The two the melee page's preview does not take (the clothes preview does).
inline constexpr std::initializer_list<const char*> kClothesPreviewOnlyEvents = {
    "Superpunch_Right", "Mid_kickRound_left"};

// Registers each name as the component's do-nothing receiver.
template <class T, class Registrar>
void register_ignored_events(Registrar& t, std::initializer_list<const char*> names) {
    for (const char* n : names) t.method(n, &T::ignore_event);
}

}  // namespace market_detail
