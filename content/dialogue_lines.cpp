// The story's dialogue lines: short, in the voices of the people who say them.
#include "content/missions.h"

namespace content {

// Supplies the story's fixed wording: seven dialogue scripts, each a speaker string with an
// ordered list of lines, and one set of short story texts. Each function builds its object on the
// first call and returns a const reference to that same object every time after, so callers may
// hold the reference while the program runs but cannot edit the text through it. The functions
// share no state and can be called in any order.
const DialogueScript& fixer_meeting() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario",
        .lines =
            {
                "So you're the one who catches falling buses. I'm Dario. I fix things.",
                "This city's got a rot in it, and it wears gold chains.",
                "Hang around. When the street starts talking, I'll be listening.",
            },
    };
    return s;
}

// The speaker string differs in every script, even where the same man talks, so a copied script
// needs a new one.
const DialogueScript& fixer_tip() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario_tip",
        .lines =
            {
                "Three of Gangster Bro's boys are shaking down the corner shop up ahead.",
                "They carry iron and they like to wave it. Keep moving and hit first.",
            },
    };
    return s;
}

// "Five cars" is plain text here and does not follow a change to the number of cars placed; the
// same goes for "Three" in fixer_tip().
const DialogueScript& fixer_cars() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario_cars",
        .lines =
            {
                "Bro's crew just parked their rides in my square. Bold.",
                "Five cars. Roll every one of them onto the kerb by the road.",
                "The tow men come at noon. Bro walks to work tomorrow.",
            },
    };
    return s;
}

const DialogueScript& fixer_buyer() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario_buyer",
        .lines =
            {
                "One more ride. Marco buys anything with four wheels and no questions.",
                "Drive it to his corner on the east side. He pays on the spot.",
            },
    };
    return s;
}

const DialogueScript& buyer_marco() {
    static const DialogueScript s{
        .speaker = "Buyer_Marco",
        .lines =
            {
                "Dario's flying friend. Nice paint. Scratched, but nice.",
                "Here, counted twice. Bro keeps guns in a crate by the benches. Just saying.",
            },
    };
    return s;
}

// The speaker string ends in "_gun", unlike the function's name, so search for the string itself.
const DialogueScript& fixer_after_lookouts() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario_gun",
        .lines =
            {
                "Two lookouts napping on the pavement. You're getting good at this.",
                "Bro's nervous now. Nervous men call the army boys they pay.",
            },
    };
    return s;
}

const DialogueScript& fixer_soldier() {
    static const DialogueScript s{
        .speaker = "Fixer_Dario_soldier",
        .lines =
            {
                "A soldier on Bro's payroll stands guard by the north corner.",
                "He knows who gives the orders. Shake him, and follow the trail.",
            },
    };
    return s;
}

// Each text holds one "\n" that breaks it in two: army_post gives "The soldier's post." above "He
// won't talk nicely." The designated initializers must stay in the order StoryTexts declares its
// members.
const StoryTexts& story_texts() {
    static const StoryTexts t{
        .delivery_by_car = "Marco's waiting by the kerb.\nPark it and go say hello.",
        .lookouts = "Bro's lookouts!\nTake them down before they whistle.",
        .after_lookouts = "The lookouts are down.\nDario's waving you over.",
        .army_post = "The soldier's post.\nHe won't talk nicely.",
        .hideout = "Bro's hideout.\nHis guards first, then the man himself.",
    };
    return t;
}

}  // namespace content
