/*
 * Builds the controller that lifts the hero's "Body" node on a jump, lowers it again and bobs it
 * gently while he rides.
 */
#include "content/hero.h"

namespace bexo::content {

std::shared_ptr<const AnimatorController> HeroAnimator() {
    // Built on the first call; later callers share the same const controller.
    static std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"Jump", AnimParamType::Trigger, 0.0f}};
        auto rise = std::make_shared<AnimationClip>();
        rise->name = "Jump";
        rise->length = 0.32f;
        // The first half of the clip covers 80% of the height, 0.44 of 0.55, so the rise slows
        // towards the top.
        rise->tracks.push_back(
            {"Body", AnimProperty::PosY, {{0.0f, 0.0f}, {0.16f, kJumpHeight * 0.8f}, {0.32f, kJumpHeight}}});
        rise->tracks.push_back({"Body", AnimProperty::RotX, {{0.0f, 0.0f}, {0.16f, -8.0f}, {0.32f, 0.0f}}});
        auto fall = std::make_shared<AnimationClip>();
        fall->name = "JumpDown";
        fall->length = 0.36f;
        // Starts at kJumpHeight, where the rise ends, so the change of clip at the top shows no
        // step.
        fall->tracks.push_back(
            {"Body", AnimProperty::PosY, {{0.0f, kJumpHeight}, {0.2f, kJumpHeight * 0.75f}, {0.36f, 0.0f}}});
        auto idle = std::make_shared<AnimationClip>();
        idle->name = "Idle";
        idle->length = 1.2f;
        idle->loop = true;
        idle->tracks.push_back({"Body", AnimProperty::PosY, {{0.0f, 0.0f}, {0.6f, 0.015f}, {1.2f, 0.0f}}});
        c->states = {{"Idle", idle, 1.0f},
                     {"Jump", rise, 1.0f},
                     {"JumpDown", fall, 1.0f},
                     {"New State", nullptr, 1.0f}};
        using Mode = AnimCondition::Mode;
        // The first two numbers index the states list above, so a state inserted in the middle
        // would shift them.
        c->transitions = {
            {0, 1, {{"Jump", Mode::If, 0}}, false, 1.0f},
            {1, 2, {}, true, 1.0f},
            {2, 0, {}, true, 1.0f},
            {2, 1, {{"Jump", Mode::If, 0}}, false, 1.0f},  // second jump on the way down
            {1, 1, {{"Jump", Mode::If, 0}}, false, 1.0f},  // second jump on the way up
            {3, 0, {}, true, 0.0f},
        };
        c->defaultState = 0;
        return c;
    }();
    return controller;
}

}  // namespace bexo::content
