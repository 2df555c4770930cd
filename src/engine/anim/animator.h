// State machines that play clips: trigger, bool, float and int parameters, named states with transitions,
// and clips whose curves move transforms below the animator over time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

enum class AnimProperty : uint8_t { PosX, PosY, PosZ, RotX, RotY, RotZ, ScaleX, ScaleY, ScaleZ, Active };

struct AnimKey {
    float time;
    float value;
};

/// A curve on one property of one transform, addressed by a path below the animator's object ("" = itself).
struct AnimTrack {
    std::string path;
    AnimProperty property;
    std::vector<AnimKey> keys;  // sorted by time; values in between are interpolated linearly
    float Evaluate(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

enum class AnimParamType : uint8_t { Float, Int, Bool, Trigger };

struct AnimCondition {
    enum class Mode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // in normalized time of the source state
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: the state holds its pose
    float speed = 1.0f;
};

struct AnimParam {
    std::string name;
    AnimParamType type;
    float defaultValue = 0.0f;
};

/// Shared by every animator that uses it; built once by content.
struct AnimatorController {
    std::vector<AnimParam> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;
    int StateIndex(std::string_view name) const;
    int ParameterIndex(std::string_view name) const;
};

struct AnimatorStateInfo {
    std::string_view name;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool v);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int v);
    int GetInteger(std::string_view name) const;
    /// Jumps to a state by name; a "Layer." prefix such as "Base Layer." is ignored.
    void Play(std::string_view stateName, float normalizedTime = 0.0f);
    /// Back to the default state with parameters at their defaults.
    void Rebind();

    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    std::string_view CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }

    /// Advances by dt seconds (Update calls it with the frame's scaled time).
    void Advance(float dt);
    /// Looks up the controller's parameters and the objects its clips move; done at the first wake
    /// otherwise, or by a loading screen for an animator that will first wake in play.
    void EnsureBound();

private:
    void Enter(int state, float normalizedTime);
    void Apply();
    bool ConditionsHold(size_t transition) const;
    float* Param(std::string_view name);
    const float* Param(std::string_view name) const;

    std::vector<float> values_;
    int current_ = -1;
    float time_ = 0.0f;  // seconds into the current state
    // Targets of each track of each state, resolved once.
    std::vector<std::vector<Ref<Transform>>> bound_;
    const AnimatorController* boundFor_ = nullptr;
    // Parameter index of every condition, transition by transition, so a frame compares no names.
    std::vector<int> condParam_;
    std::vector<size_t> condStart_;
};

}  // namespace bexo
