// The melee concern alone: the release forgets the target and the attack, and the knock-back
// boost pushes only a hit character that is not limp.
#include "game/player/hero_melee.h"
#include "concern_fixture.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_shared.h"

using namespace herotest;
using engine::GameObject;

using MeleeConcernTest = ConcernTest;

TEST_F(MeleeConcernTest, ReleaseForgetsTheTargetAndTheAttack) {
    Hero_Melee m;
    m.melee_attack = true;
    m.distance_near_enemy_melee = 2.0f;
    player_shared.nearest_enemy_target_melee = GameObject::create("enemy");
    m.release(parts_);
    EXPECT_FALSE(m.melee_attack);
    EXPECT_EQ(m.distance_near_enemy_melee, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(player_shared.nearest_enemy_target_melee);
}

TEST_F(MeleeConcernTest, KnockBackBoostPushesOnlyAStandingHitCharacter) {
    struct Row {
        bool boost, ragdolled;
        bool pushed;
    };
    for (Row r : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
        SCOPED_TRACE(std::string(r.boost ? "boost" : "no boost") + (r.ragdolled ? ", limp" : ""));
        Hero_Melee m;
        GameObject* enemy = GameObject::create("enemy");
        auto* body = enemy->add_component<engine::Rigidbody>();
        body->set_use_gravity(false);
        body->set_velocity({2, 0, 0});
        auto* ragdoll = enemy->add_component<RagdollHelper>();
        ragdoll->ragdolled = r.ragdolled;
        m.cache_rigidbody_enemy = body;
        m.cache_ragdoll_helper_check_body_collision = ragdoll;
        m.fighting_fantasy = r.boost;
        frames(1);
        m.knock_back_boost();
        EXPECT_EQ(body->velocity().x > 2.5f, r.pushed) << body->velocity().x;
    }
}
