/*
 * Runs a state machine over named parameters and writes the current state's clip into transforms.
 * EnsureBound turns names and paths into indices and references once per controller, and the later
 * steps rely on those tables. Each Update goes through Advance, which moves the clock, takes at
 * most one transition and then poses the targets through Apply. The setters only store a value, so
 * its effect shows at the next Advance; Play and Rebind pose at once.
 */
#include "engine/anim/animator.h"

#include <algorithm>

namespace bexo {

// Holds the first value before the first key and the last value after the last one. With keys (0
// s, 0) and (2 s, 10), t = 0.5 gives 2.5.
float AnimTrack::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Here t lies strictly between the first and last key times, so the result is neither begin
    // nor end and both neighbours exist.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    float span = b.time - a.time;
    return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
}

// Cuts at the last dot, so "Base Layer.Run" becomes "Run"; state names must therefore hold no dot
// themselves.
static std::string_view StripLayer(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

int AnimatorController::StateIndex(std::string_view name) const {
    name = StripLayer(name);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Unlike StateIndex this takes the name as it is, and with duplicate names the first one wins.
int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::Awake() {
    EnsureBound();
}

// The default state is entered only when there is no current one, so switching the animator off
// and on keeps its state and time.
void Animator::OnEnable() {
    EnsureBound();
    if (current_ < 0 && controller && !controller->states.empty()) Enter(controller->defaultState, 0.0f);
}

// Compares controller pointers only: another controller resets parameters and state, while one
// edited in place is not noticed until Rebind.
void Animator::EnsureBound() {
    if (!controller || boundFor_ == controller.get()) return;
    boundFor_ = controller.get();
    values_.clear();
    for (const AnimParam& p : controller->parameters)
        values_.push_back(p.defaultValue);
    bound_.assign(controller->states.size(), {});
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const auto& clip = controller->states[s].clip;
        if (!clip) continue;
        // One entry is kept per track, found or not, because Apply pairs targets and tracks by
        // index.
        for (const AnimTrack& track : clip->tracks)
            bound_[s].emplace_back(track.path.empty() ? transform() : transform()->Find(track.path));
    }
    condParam_.clear();
    condStart_.clear();
    // Flattens the conditions of the transitions: two transitions with 2 and 1 conditions give
    // condStart_ {0, 2} and three entries in condParam_. Condition k of transition t is at
    // condStart_[t] + k.
    for (const AnimTransition& t : controller->transitions) {
        condStart_.push_back(condParam_.size());
        for (const AnimCondition& c : t.conditions)
            condParam_.push_back(controller->ParameterIndex(c.parameter));
    }
    // The old index may mean nothing in the new controller; -1 makes the next OnEnable or Advance
    // enter the default state.
    current_ = -1;
}

// Null for an unknown name or no controller, which lets setters do nothing and getters return zero
// or false. The pointer lasts only until the next binding refills values_.
float* Animator::Param(std::string_view name) {
    if (!controller) return nullptr;
    EnsureBound();
    int i = controller->ParameterIndex(name);
    return i < 0 ? nullptr : &values_[static_cast<size_t>(i)];
}
// The cast is needed because a read may be the first use and has to bind.
const float* Animator::Param(std::string_view name) const {
    return const_cast<Animator*>(this)->Param(name);
}

// The 1 stays until a transition uses it up, ResetTrigger clears it or a new binding restores the
// defaults.
void Animator::SetTrigger(std::string_view name) {
    if (float* v = Param(name)) *v = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (float* v = Param(name)) *v = 0.0f;
}
void Animator::SetBool(std::string_view name, bool b) {
    if (float* v = Param(name)) *v = b ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const float* v = Param(name);
    return v && *v != 0.0f;
}
void Animator::SetFloat(std::string_view name, float f) {
    if (float* v = Param(name)) *v = f;
}
float Animator::GetFloat(std::string_view name) const {
    const float* v = Param(name);
    return v ? *v : 0.0f;
}
void Animator::SetInteger(std::string_view name, int i) {
    if (float* v = Param(name)) *v = static_cast<float>(i);
}
int Animator::GetInteger(std::string_view name) const {
    const float* v = Param(name);
    // Drops the fraction: a parameter set to 2.9 as a float reads as 2.
    return v ? static_cast<int>(*v) : 0;
}

// Restarts the state even if it is already current; an unknown name leaves the current one
// running.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!controller) return;
    EnsureBound();
    int s = controller->StateIndex(stateName);
    if (s >= 0) Enter(s, normalizedTime);
}

void Animator::Rebind() {
    // Forgetting the controller defeats the early return in EnsureBound, so targets are looked up
    // again too.
    boundFor_ = nullptr;
    EnsureBound();
    if (controller && !controller->states.empty()) Enter(controller->defaultState, 0.0f);
}

// Switches without blending. A normalizedTime of 0.5 in a 2 s clip starts at 1 s; a state without
// a clip starts at 0.
void Animator::Enter(int state, float normalizedTime) {
    current_ = state;
    const AnimState& s = controller->states[static_cast<size_t>(state)];
    time_ = s.clip ? normalizedTime * s.clip->length : 0.0f;
    Apply();
}

// The conditions must hold together, and an empty list holds. A condition on an unknown parameter
// blocks its transition.
bool Animator::ConditionsHold(size_t transition) const {
    const AnimTransition& t = controller->transitions[transition];
    for (size_t k = 0; k < t.conditions.size(); ++k) {
        const AnimCondition& c = t.conditions[k];
        int i = condParam_[condStart_[transition] + k];
        if (i < 0) return false;
        float v = values_[static_cast<size_t>(i)];
        switch (c.mode) {
            case AnimCondition::Mode::If:
                if (v == 0.0f) return false;
                break;
            case AnimCondition::Mode::IfNot:
                if (v != 0.0f) return false;
                break;
            case AnimCondition::Mode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
            case AnimCondition::Mode::Equals:
                if (v != c.threshold) return false;
                break;
            case AnimCondition::Mode::NotEqual:
                if (v == c.threshold) return false;
                break;
        }
    }
    return true;
}

void Animator::Update() {
    Advance(Time::deltaTime() * speed);
}

void Animator::Advance(float dt) {
    if (!controller || controller->states.empty()) return;
    EnsureBound();
    if (current_ < 0) Enter(controller->defaultState, 0.0f);
    const AnimState& s = controller->states[static_cast<size_t>(current_)];
    // The state's speed multiplies the animator's own, which Update has already applied: 2 and 0.5
    // cancel out.
    time_ += dt * s.speed;
    // A state without a clip counts as one second long, so its exit times read as seconds. The
    // normalized time is not wrapped: a looping clip reaches 2.5 after two and a half rounds.
    float length = s.clip ? std::max(s.clip->length, 1e-4f) : 1.0f;
    float normalized = time_ / length;
    // List order is priority: the first transition that passes is taken and ends the search.
    for (size_t ti = 0; ti < controller->transitions.size(); ++ti) {
        const AnimTransition& t = controller->transitions[ti];
        if (t.from != -1 && t.from != current_) continue;
        // Without this, an unconditional any-state transition would enter its own target again and
        // again.
        if (t.from == -1 && t.to == current_ && t.conditions.empty()) continue;
        if (t.hasExitTime && normalized < t.exitTime) continue;
        if (!t.hasExitTime && t.conditions.empty()) continue;
        if (!ConditionsHold(ti)) continue;
        // Triggers are used up by the transition they fire.
        for (size_t k = 0; k < t.conditions.size(); ++k) {
            // Cannot be negative here, since ConditionsHold refuses unknown parameters.
            int i = condParam_[condStart_[ti] + k];
            if (controller->parameters[static_cast<size_t>(i)].type == AnimParamType::Trigger)
                values_[static_cast<size_t>(i)] = 0.0f;
        }
        // Carries the time past the exit point into the next state: 1.3 s on a 1 s clip with
        // exitTime 1 leaves 0.3 s. It must be taken before Enter, which resets time_.
        float overshoot = t.hasExitTime ? std::max(0.0f, time_ - t.exitTime * length) : 0.0f;
        Enter(t.to, 0.0f);
        time_ = overshoot;
        break;
    }
    // Poses again after a transition, because Enter applied the new state at time 0, before the
    // overshoot was set.
    Apply();
}

void Animator::Apply() {
    const AnimState& s = controller->states[static_cast<size_t>(current_)];
    if (!s.clip) return;
    const AnimationClip& clip = *s.clip;
    // At 2.5 s a 1 s clip shows 0.5 s if it loops, and otherwise holds its end.
    float t = clip.loop ? Mathf::Repeat(time_, std::max(clip.length, 1e-4f)) : std::min(time_, clip.length);
    const auto& targets = bound_[static_cast<size_t>(current_)];
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        Transform* tr = targets[i].get();
        if (!tr) continue;
        const AnimTrack& track = clip.tracks[i];
        float v = track.Evaluate(t);
        // Read afresh for each track, so that tracks on the same transform change one component
        // each and keep what earlier ones wrote.
        Vector3 p = tr->localPosition();
        Vector3 sc = tr->localScale();
        switch (track.property) {
            case AnimProperty::PosX:
                p.x = v;
                tr->SetLocalPosition(p);
                break;
            case AnimProperty::PosY:
                p.y = v;
                tr->SetLocalPosition(p);
                break;
            case AnimProperty::PosZ:
                p.z = v;
                tr->SetLocalPosition(p);
                break;
            case AnimProperty::RotX:
            case AnimProperty::RotY:
            case AnimProperty::RotZ: {
                Vector3 e = tr->localEulerAngles();
                (track.property == AnimProperty::RotX   ? e.x
                 : track.property == AnimProperty::RotY ? e.y
                                                        : e.z) = v;
                tr->SetLocalEulerAngles(e);
                break;
            }
            case AnimProperty::ScaleX:
                sc.x = v;
                tr->SetLocalScale(sc);
                break;
            case AnimProperty::ScaleY:
                sc.y = v;
                tr->SetLocalScale(sc);
                break;
            case AnimProperty::ScaleZ:
                sc.z = v;
                tr->SetLocalScale(sc);
                break;
            case AnimProperty::Active:
                // Keys are interpolated here as well: going from 0 to 1 over a second switches the
                // object on just after the half.
                tr->gameObject()->SetActive(v > 0.5f);
                break;
        }
    }
}

// The name is a view into the controller's state and must not outlive it. normalizedTime passes 1
// on loops and stays 0 without a clip.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!controller || current_ < 0) return info;
    const AnimState& s = controller->states[static_cast<size_t>(current_)];
    info.name = s.name;
    info.length = s.clip ? s.clip->length : 0.0f;
    info.normalizedTime = info.length > 0 ? time_ / info.length : 0.0f;
    return info;
}

std::string_view Animator::CurrentStateName() const {
    if (!controller || current_ < 0) return {};
    return controller->states[static_cast<size_t>(current_)].name;
}

}  // namespace bexo
