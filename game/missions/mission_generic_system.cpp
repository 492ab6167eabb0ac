/*
 * Keeps the missions and their records, and drives the HUD's destination marker. awake applies the
 * saved records, so the content groups match the progress; Mission_Complete later passes the first
 * open mission, saves it, pays for it, shows the pass panel and switches the groups. The order of
 * `missions` is the order of the story, because the first entry not cleared counts as the current
 * one. Dialogues, pick-ups and enemies write destiny_point_selected, and late_update turns it into
 * a distance text and a marker position.
 */
#include "game/missions/mission_generic_system.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/ads/ads_controller.h"
#include "game/foundation/cash_manager.h"
#include "game/foundation/records.h"
#include "game/missions/destination_pointer.h"
#include "game/player/player_tps_controller.h"

NIMBUS_REGISTER(Mission_Generic_System) {
    t.field("missions", &Mission_Generic_System::missions)
        .field("mission_pass_panel", &Mission_Generic_System::mission_pass_panel)
        .field("mission_pass_things_text", &Mission_Generic_System::mission_pass_things_text)
        .field("textmesh_display", &Mission_Generic_System::textmesh_display)
        .field("mission_passed_message", &Mission_Generic_System::mission_passed_message)
        .field("destiny_point_selected", &Mission_Generic_System::destiny_point_selected)
        .field("getting_score", &Mission_Generic_System::getting_score)
        .field("distance_to_destination", &Mission_Generic_System::distance_to_destination)
        .field("sqr_root_distance", &Mission_Generic_System::sqr_root_distance)
        .field("myRectTransform", &Mission_Generic_System::myRectTransform)
        .field("mainCamera", &Mission_Generic_System::mainCamera)
        .field("offset", &Mission_Generic_System::offset)
        .field("loaded", &Mission_Generic_System::loaded);
    t.method("Mission_Complete", &Mission_Generic_System::Mission_Complete)
        .method("Load", &Mission_Generic_System::Load)
        .routine("reviewGame", &Mission_Generic_System::reviewGame);
}

void Mission_Generic_System::awake() {
    mainCamera = engine::Camera::main();
    // Every mission has a record from the first run on.
    for (std::size_t i = 0; i < missions.size(); ++i) {
        // List order matters. With the first two missions passed, the first switches the second's
        // group on, then the second switches it off and the third's on; in reverse order the
        // second group would stay on.
        const std::string name = missions[i].mission_name;
        Load(name);
        // `loaded` is one member shared by all the missions, so it must be read right after its
        // own Load, before the next one changes it.
        if (!loaded) Save_ALL(name, missions[i].mission_cleared);
    }
}

void Mission_Generic_System::Load(const std::string& filename) {
    records::load_mission(filename, loaded, missions, [this](Missions& m) {
        m.mission_cleared = true;
        switch_contents(m);
    });
}

void Mission_Generic_System::Save_ALL(const std::string& filename, bool get_mission_cleared) {
    records::save_mission_record(filename, get_mission_cleared);
}

void Mission_Generic_System::switch_contents(Missions& m) {
    // Off first, then on: if both references name the same object, it ends up active.
    if (engine::GameObject* cur = m.current_misssion_gameobject.get()) cur->set_active(false);
    if (engine::GameObject* next = m.Next_misssion_gameobject.get()) next->set_active(true);
}

// The result points into `missions`, so it must not be kept across a change to the size of that
// vector.
const Missions* Mission_Generic_System::current_mission() const {
    for (const Missions& m : missions)
        if (!m.mission_cleared) return &m;
    return nullptr;
}

int Mission_Generic_System::missions_passed() const {
    int n = 0;
    for (const Missions& m : missions) n += m.mission_cleared;
    return n;
}

void Mission_Generic_System::show_marker(bool shown) {
    if (engine::RectTransform* r = myRectTransform.get()) r->game_object()->set_active(shown);
}

void Mission_Generic_System::clear_destination() {
    destiny_point_selected = nullptr;
    // late_update returns early without a destination and no longer moves the marker, so a visible
    // one would freeze where it last stood.
    show_marker(false);
}

void Mission_Generic_System::Mission_Complete() {
    Missions* open = nullptr;
    for (Missions& m : missions)
        if (!m.mission_cleared) {
            open = &m;
            break;
        }
    if (!open) return;
    // Marked and saved before the payment, so a further call finds the next open mission and does
    // not pay for this one again.
    open->mission_cleared = true;
    Save_ALL(open->mission_name, true);

    getting_score = Cash_Manager::add_to_balance(open->mission_clear_reward);
    if (Player_Tps_Controller* c = Player_Tps_Controller::tps_controller.get())
        c->show_score_or_money();

    // One branch is a temporary, so the conditional yields a temporary string in both cases;
    // binding it to a const reference keeps it alive until the function ends.
    const std::string& message = mission_passed_message.empty() ? std::string(kDefaultPassedMessage)
                                                                : mission_passed_message;
    // The number follows the message directly: the default text with a reward of 500 ends in a
    // line "500 $". A custom message has to bring its own space or line break.
    if (engine::Text* t = mission_pass_things_text.get())
        t->set_text(message + std::to_string(open->mission_clear_reward) + " $");

    // The review runs as its own routine, and the steps below do not wait for its outcome.
    start_routine(reviewGame());
    if (engine::GameObject* panel = mission_pass_panel.get()) panel->set_active(true);
    AdsController::Instance().ShowNativeAd();
    clear_destination();
    switch_contents(*open);
}

engine::Routine Mission_Generic_System::reviewGame() {
    auto& review = engine::services::review();
    _reviewManager = review.request_review_flow();
    // The local pointer, copied into the wait's lambda, keeps this operation alive even if another
    // mission is passed meanwhile and _reviewManager is replaced.
    std::shared_ptr<engine::services::ReviewOperation> request = _reviewManager;
    auto asked = engine::wait_until([request] { return request->is_done(); });
    co_await asked;
    if (!request->is_successful()) co_return;  // the mission is passed regardless
    std::shared_ptr<engine::services::ReviewOperation> flow =
        review.launch_review_flow(request->result());
    auto shown = engine::wait_until([flow] { return flow->is_done(); });
    co_await shown;
}

void Mission_Generic_System::late_update() {
    engine::GameObject* dest = destiny_point_selected.get();
    if (!dest) return;
    engine::Camera* cam = mainCamera.get();
    // Covers a camera that was missing in awake or has gone since; with no main camera either,
    // this frame is skipped and the next one tries again.
    if (!cam) mainCamera = cam = engine::Camera::main();
    if (!cam) return;
    const engine::Vec3 target = dest->transform().position();
    distance_between_two_objects = target - cam->transform().position();
    distance_measure = distance_between_two_objects.sqr_magnitude();
    sqr_root_distance = std::sqrt(distance_measure);
    // Rounded to whole metres, halves away from zero: a difference of (3, 0, 4) has the square 25
    // and shows 5, and 12.5 shows 13.
    if (engine::Text* t = distance_to_destination.get())
        t->set_text(std::to_string(static_cast<long long>(std::lround(sqr_root_distance))));

    engine::RectTransform* marker = myRectTransform.get();
    if (!marker) return;
    const engine::Vec2 screen{static_cast<float>(cam->pixel_width()),
                              static_cast<float>(cam->pixel_height())};
    // `offset` moves only the marker; the distance above is measured to the object's own position.
    const engine::Vec3 p =
        missions::marker_position(cam->world_to_screen_point(target + offset), screen);
    // The marker's anchored position is in reference pixels from its anchor in the parent.
    const engine::Rect parent = marker->parent_screen_rect();
    const float k = engine::ui::scale_factor();
    const engine::Vec2 anchor{parent.x + parent.w * marker->anchor_min.x,
                              parent.y + parent.h * marker->anchor_min.y};
    // Subtracting the anchor makes the position relative, and dividing by the scale turns screen
    // pixels into reference pixels. With a parent from 0 to 1920 and anchor_min.x 0.5 the anchor
    // is at 960; at scale 1.5, p.x = 1260 gives (1260 - 960) / 1.5 = 200.
    marker->anchored_position = {(p.x - anchor.x) / k, (p.y - anchor.y) / k};
}
