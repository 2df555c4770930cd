// The start-up warm-up: every theme piece and pattern is switched on once behind a cover, so the first
// run does not stall on them, then the cover is lifted.
#pragma once

#include "engine/scene/scene.h"

namespace bexo {

class ThemeMerges : public Component {
public:
    /// The warm-up starts on the second tick of this interval; the first tick is the first frame.
    float updateInterval = 0.5f;
    float timeleft = 0.0f;
    int countSteps = 0;
    bool willUpdate = true;
    RoutineHandle renAsyncEnum;

    void Update() override;
    void StartPost1();
    void StartPost2();

private:
    Routine RenderAsync();
};

class PatternsMerges : public Component {
public:
    void Start() override;
    void StartPost1();
};

}  // namespace bexo
