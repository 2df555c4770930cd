/*
 * Slides a body sideways, one step a frame; x is written from displacementX alone, so that must
 * hold the starting x beforehand.
 */
#include "game/enemies/side_step.h"

namespace bexo {

Routine SideStep(Transform* t, float& displacementX, float width, float edge) {
    const float dir = t->position().x <= 0.0f ? -1.0f : 1.0f;
    for (;;) {
        displacementX += dir * 10.0f * Time::deltaTime();
        Vector3 p = t->position();
        p.x = displacementX;
        t->SetPosition(p);
        // Width 0.5 and edge 1.5 stop it at -1 or 1.
        if ((dir < 0.0f && p.x <= width - edge) || (dir > 0.0f && p.x >= edge - width)) break;
        co_await NextFrame();
    }
    displacementX = 0.0f;
}

}  // namespace bexo
