// How the people of the city look: one entry per look, as data. Every template is one look, so
// the pools and the street copy a mix of them.
#include "content/characters.h"

namespace content {

namespace {

using engine::Color;

// Skin tones from fair to dark, hair colours, and everyday clothes.
constexpr Color kSkinFair{0.96f, 0.80f, 0.69f, 1}, kSkinLight{0.90f, 0.72f, 0.58f, 1},
    kSkinOlive{0.78f, 0.60f, 0.44f, 1}, kSkinTan{0.66f, 0.47f, 0.33f, 1}, kSkinBrown{0.48f, 0.32f, 0.22f, 1},
    kSkinDark{0.33f, 0.22f, 0.15f, 1};
// The hair colour also paints the brows and the beard, so a bald look still needs one. Using these
// few named colours again and again lets faces share a mesh: face_mesh keys on skin and hair
// together, so each new pairing adds a mesh while a repeated one may reuse an old one.
constexpr Color kHairBlack{0.06f, 0.05f, 0.05f, 1}, kHairBrown{0.28f, 0.17f, 0.09f, 1},
    kHairBlond{0.85f, 0.70f, 0.42f, 1}, kHairRed{0.60f, 0.24f, 0.10f, 1}, kHairGrey{0.62f, 0.62f, 0.62f, 1};
// Shared by tops, trousers, shoes and headwear alike. The darkest is kept a little above zero,
// which leaves room for the shades the figure derives: a belt without vest or tie is the trousers'
// colour times 0.5, so denim gives (0.10, 0.14, 0.24) and black still gives 0.04.
constexpr Color kDenim{0.20f, 0.28f, 0.48f, 1}, kKhaki{0.62f, 0.56f, 0.40f, 1}, kBlack{0.08f, 0.08f, 0.09f, 1},
    kWhite{0.92f, 0.92f, 0.90f, 1}, kCharcoal{0.22f, 0.22f, 0.24f, 1};

}  // namespace

// The names are string literals, so the pointer stays valid for the whole run and must not be
// freed. The switch has no default, which lets a compiler that checks enum switches point out a
// kind added without a name.
const char* character_kind_name(CharacterKind kind) {
    switch (kind) {
        case CharacterKind::Civilian: return "civilian";
        case CharacterKind::Police: return "police";
        case CharacterKind::Gangster: return "gangster";
        case CharacterKind::Thug: return "thug";
        case CharacterKind::Soldier: return "soldier";
        case CharacterKind::Driver: return "driver";
    }
    // Reached only by a value that is none of the kinds above, such as one cast from a number; the
    // caller still gets a printable string and not null.
    return "?";
}

// The lists are built once, all of them on the first call whatever kind it asks for, and live
// until the process ends, so the returned reference can be kept. Designated initializers must
// follow the order in which CharacterLook declares its fields, so a new field goes into an entry
// at its declared place. A field left out takes the struct's default.
const std::vector<CharacterLook>& character_looks(CharacterKind kind) {
    // Heights run from 1.58 to 1.90 and builds from 0.88 to 1.25, and both reach beyond the
    // drawing: the height also sets the skeleton, capsule and agent, and the build the mass, from
    // 61.6 to 87.5. None of these entries sets an accent, a vest or a tie.
    static const std::vector<CharacterLook> civilians{
        {.height = 1.78f, .build = 1.0f, .skin = kSkinLight, .hair = kHairBrown, .top = {0.80f, 0.20f, 0.18f, 1},
         .bottom = kDenim, .shoes = kWhite},
        {.height = 1.64f, .build = 0.88f, .skin = kSkinFair, .hair = kHairBlond, .hair_style = HairStyle::Long,
         .top = {0.95f, 0.85f, 0.30f, 1}, .bottom = {0.15f, 0.15f, 0.18f, 1}, .shoes = {0.55f, 0.10f, 0.12f, 1}},
        {.height = 1.85f, .build = 1.15f, .skin = kSkinDark, .hair = kHairBlack, .hair_style = HairStyle::Bald,
         .top = {0.20f, 0.50f, 0.30f, 1}, .long_sleeves = true, .bottom = kKhaki, .shoes = {0.35f, 0.22f, 0.12f, 1},
         .beard = true},
        {.height = 1.70f, .build = 0.95f, .skin = kSkinOlive, .hair = kHairBlack, .hair_style = HairStyle::Bun,
         .top = {0.55f, 0.75f, 0.90f, 1}, .bottom = kWhite, .shoes = {0.20f, 0.20f, 0.22f, 1}},
        {.height = 1.72f, .build = 1.25f, .skin = kSkinTan, .hair = kHairGrey, .headwear = Headwear::Cap,
         .headwear_colour = {0.15f, 0.30f, 0.60f, 1}, .top = kWhite, .bottom = {0.30f, 0.30f, 0.32f, 1},
         .shoes = kBlack},
        {.height = 1.60f, .build = 0.9f, .skin = kSkinBrown, .hair = kHairBlack, .hair_style = HairStyle::Curly,
         .top = {0.85f, 0.45f, 0.65f, 1}, .long_sleeves = true, .bottom = kDenim, .shoes = kWhite},
        {.height = 1.90f, .build = 1.05f, .skin = kSkinFair, .hair = kHairRed, .top = {0.30f, 0.30f, 0.65f, 1},
         .bottom = kKhaki, .shoes = {0.40f, 0.26f, 0.14f, 1}, .beard = true},
        {.height = 1.67f, .build = 1.1f, .skin = kSkinOlive, .hair = kHairBrown, .hair_style = HairStyle::Long,
         .top = {0.95f, 0.55f, 0.20f, 1}, .bottom = {0.12f, 0.12f, 0.14f, 1}, .shoes = kBlack, .sunglasses = true},
        {.height = 1.76f, .build = 0.92f, .skin = kSkinDark, .hair = kHairBlack, .headwear = Headwear::Beanie,
         .headwear_colour = {0.85f, 0.75f, 0.20f, 1}, .top = {0.25f, 0.25f, 0.28f, 1}, .long_sleeves = true,
         .bottom = {0.50f, 0.35f, 0.25f, 1}, .shoes = kWhite},
        {.height = 1.58f, .build = 1.2f, .skin = kSkinLight, .hair = kHairGrey, .hair_style = HairStyle::Bun,
         .top = {0.45f, 0.20f, 0.45f, 1}, .long_sleeves = true, .bottom = {0.35f, 0.30f, 0.40f, 1},
         .shoes = {0.25f, 0.18f, 0.14f, 1}},
    };
    // Navy uniform, peaked cap, badge and belt.
    static const std::vector<CharacterLook> police{
        {.height = 1.83f, .build = 1.1f, .skin = kSkinLight, .hair = kHairBrown, .headwear = Headwear::PoliceCap,
         .headwear_colour = {0.08f, 0.10f, 0.25f, 1}, .top = {0.16f, 0.22f, 0.45f, 1}, .long_sleeves = true,
         .bottom = {0.08f, 0.10f, 0.22f, 1}, .shoes = kBlack, .accent = {0.92f, 0.78f, 0.25f, 1}, .vest = true},
        {.height = 1.74f, .build = 1.0f, .skin = kSkinBrown, .hair = kHairBlack, .headwear = Headwear::PoliceCap,
         .headwear_colour = {0.08f, 0.10f, 0.25f, 1}, .top = {0.55f, 0.70f, 0.88f, 1},
         .bottom = {0.08f, 0.10f, 0.22f, 1}, .shoes = kBlack, .accent = {0.92f, 0.78f, 0.25f, 1}, .vest = true,
         .sunglasses = true},
    };
    // Dark suits with a shirt front and tie, or a leather jacket.
    static const std::vector<CharacterLook> gangsters{
        {.height = 1.80f, .build = 1.05f, .skin = kSkinOlive, .hair = kHairBlack, .top = kBlack, .long_sleeves = true,
         .bottom = kBlack, .shoes = {0.30f, 0.05f, 0.05f, 1}, .accent = {0.70f, 0.05f, 0.08f, 1}, .tie = true,
         .sunglasses = true},
        {.height = 1.76f, .build = 1.15f, .skin = kSkinLight, .hair = kHairBrown, .headwear = Headwear::Cap,
         .headwear_colour = kBlack, .top = kCharcoal, .long_sleeves = true, .bottom = kCharcoal, .shoes = kBlack,
         .accent = {0.85f, 0.85f, 0.88f, 1}, .tie = true, .beard = true},
        {.height = 1.86f, .build = 1.0f, .skin = kSkinDark, .hair = kHairBlack, .hair_style = HairStyle::Bald,
         .top = {0.35f, 0.18f, 0.08f, 1}, .long_sleeves = true, .bottom = kBlack, .shoes = kBlack,
         .accent = {0.90f, 0.75f, 0.20f, 1}, .sunglasses = true},
    };
    // Street toughs: vests and bare arms, bandanas, chains.
    static const std::vector<CharacterLook> thugs{
        {.height = 1.82f, .build = 1.25f, .skin = kSkinTan, .hair = kHairBlack, .hair_style = HairStyle::Bald,
         .headwear = Headwear::Bandana, .headwear_colour = {0.75f, 0.08f, 0.08f, 1}, .top = kWhite, .bottom = kDenim,
         .shoes = kBlack, .accent = {0.90f, 0.78f, 0.20f, 1}},
        {.height = 1.75f, .build = 1.1f, .skin = kSkinFair, .hair = kHairBlond, .top = {0.10f, 0.35f, 0.15f, 1},
         .bottom = {0.25f, 0.25f, 0.25f, 1}, .shoes = kWhite, .accent = {0.80f, 0.80f, 0.82f, 1}, .beard = true},
        {.height = 1.88f, .build = 1.2f, .skin = kSkinBrown, .hair = kHairBlack, .headwear = Headwear::Beanie,
         .headwear_colour = kBlack, .top = {0.55f, 0.10f, 0.12f, 1}, .long_sleeves = true, .bottom = kBlack,
         .shoes = {0.85f, 0.85f, 0.85f, 1}, .accent = {0.90f, 0.78f, 0.20f, 1}, .sunglasses = true},
    };
    // Olive fatigues, helmets, vests and gloves.
    static const std::vector<CharacterLook> soldiers{
        {.height = 1.84f, .build = 1.15f, .skin = kSkinLight, .hair = kHairBrown, .headwear = Headwear::Helmet,
         .headwear_colour = {0.27f, 0.32f, 0.18f, 1}, .top = {0.33f, 0.38f, 0.22f, 1}, .long_sleeves = true,
         .bottom = {0.30f, 0.34f, 0.20f, 1}, .shoes = {0.16f, 0.12f, 0.08f, 1}, .accent = {0.20f, 0.22f, 0.14f, 1},
         .vest = true, .gloves = true},
        {.height = 1.78f, .build = 1.1f, .skin = kSkinDark, .hair = kHairBlack, .headwear = Headwear::Helmet,
         .headwear_colour = {0.40f, 0.36f, 0.24f, 1}, .top = {0.45f, 0.40f, 0.28f, 1}, .long_sleeves = true,
         .bottom = {0.42f, 0.38f, 0.26f, 1}, .shoes = {0.16f, 0.12f, 0.08f, 1}, .accent = {0.30f, 0.28f, 0.18f, 1},
         .vest = true, .sunglasses = true, .gloves = true},
    };
    // One look serves for all drivers. It wears a plain cap, which leaves the hair ball in place,
    // and its template gets the civilian tag, price and health with a brain type of its own.
    static const std::vector<CharacterLook> drivers{
        {.height = 1.74f, .build = 1.05f, .skin = kSkinOlive, .hair = kHairBrown, .headwear = Headwear::Cap,
         .headwear_colour = {0.65f, 0.12f, 0.10f, 1}, .top = {0.30f, 0.45f, 0.55f, 1}, .bottom = kDenim,
         .shoes = kBlack},
    };
    // Returns the list itself and not a copy. The position of a look in its list can matter to a
    // caller that picks by index, so new looks are best added at the end.
    switch (kind) {
        case CharacterKind::Civilian: return civilians;
        case CharacterKind::Police: return police;
        case CharacterKind::Gangster: return gangsters;
        case CharacterKind::Thug: return thugs;
        case CharacterKind::Soldier: return soldiers;
        case CharacterKind::Driver: return drivers;
    }
    // An unknown kind falls back to civilians, just as tuning does for the tag, brain and health,
    // so such a person is at least a civilian throughout.
    return civilians;
}

}  // namespace content
