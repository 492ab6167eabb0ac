#pragma once
// The money display with a shared instance. At start-up it shows the balance plus a bonus of
// 80000 and stores that as the new balance, so every start-up of a Cash_Manager raises the
// stored balance by 80000 (two in one run: 160000). Additions to the balance saturate at the
// 32-bit limits: a balance near the top stays at the largest value instead of turning negative.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/ui/widgets.h"
#include "game/foundation/foundation_shared.h"

class Cash_Manager : public engine::Behaviour {
    NIMBUS_COMPONENT(Cash_Manager, engine::Behaviour)
public:
    static inline constexpr int kStartupBonus = 80000;

    int score = 0;                          // the balance it last showed
    engine::Ref<engine::Text> score_text;   // scene widget; may be empty

    // The first instance created; later ones never replace it.
    static inline engine::Ref<Cash_Manager>& cash = foundation_shared.cash;

    void awake() override;
    void start() override;

    // balance + amount, held within the 32-bit range.
    static int saturating_add(int balance, int amount);
    // Adds to the stored money balance (saturating) and returns the new balance.
    static int add_to_balance(int amount);
};
