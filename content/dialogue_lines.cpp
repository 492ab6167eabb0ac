// The story's dialogue lines: short, in the voices of the people who say them.
#include "content/missions.h"

namespace content {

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

}  // namespace content
