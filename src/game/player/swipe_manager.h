// Recognises swipes and taps on the touch screen for the touch steering mode.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

enum class SwipeType { NONE = 0, LEFT = 1, RIGHT = 2, UP = 3, DOWN = 4, TAP = 5 };
const char* SwipeTypeName(SwipeType t);

class SwipeManager : public Component, public SceneSingleton<SwipeManager> {
public:
    static constexpr float SWIPE_TIME = 1.0f;

    SwipeType swipeType = SwipeType::NONE;
    Vector2 touchStartPosition, touchEndPosition, currentSwipe;
    float touchStartTime = 0, touchEndTime = 0, currentSwipeTime = 0;
    float minimumSwipeLength = 20.0f;

    static SwipeType SwipeDirection() { return instance ? instance->swipeType : SwipeType::NONE; }
    /// The index of the first touch that is the hero's, or -1. A touch that began on the interface (the
    /// pause button) stays the interface's until it ends, and never steers, swipes or jumps.
    static int FirstPlayTouch();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    /// One frame of recognition; Update runs it only while a run is live.
    void Recognise();
};

}  // namespace bexo
