/*
 * Carries out a component's enabling, delayed calls and routines by handing them to the world of
 * its object. The component holds only flags and counts, while the world keeps the list of live
 * components and both schedulers. SetEnabled moves it in and out of that list around OnEnable and
 * OnDisable. Most calls go through gameObject_ unchecked, so it must be attached first.
 */
#include "engine/scene/component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace bexo {

// The cloner is not copied; AttachComponent sets it along with the object.
Component::Component(const Component& o)
    : Object(o), typeTag_(o.typeTag_), hooks_(o.hooks_), enabled_(o.enabled_), updateOff_(o.updateOff_) {}

Component::~Component() {
    // Nothing may call back into a component that is gone.
    if (pendingInvokes_ > 0 || runningRoutines_ > 0) {
        // One without an object falls back to the current world, if there is one.
        if (World* w = gameObject_ ? gameObject_->world_ : World::current()) {
            w->invokes.Cancel(this, nullptr);
            w->routines.StopAll(this);
        }
    }
}

Transform* Component::transform() const {
    return gameObject_->transform();
}
std::string_view Component::name() const {
    return gameObject_->name;
}
std::string_view Component::tag() const {
    return gameObject_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->tag == t;
}

void Component::SetUpdateWanted(bool on) {
    if (updateOff_ == !on) return;
    updateOff_ = !on;
    // Only a live component is in the world's lists; for others the flag alone is kept.
    if (live_ && gameObject_) gameObject_->world_->SetLiveUpdate(this);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyPending_) return;
    World* w = gameObject_->world();
    if (on && !live_) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Awake may have disabled this component, made it live through a nested call or
        // deactivated its object, so everything is checked again.
        if (enabled_ && !live_ && gameObject_->activeInHierarchy()) {
            w->AddLive(this);
            OnEnable();
        }
    } else if (!on && live_) {
        // Taken off first, so OnDisable already sees isActiveAndEnabled() as false.
        w->RemoveLive(this);
        OnDisable();
    }
}

void Component::ScheduleInvoke(const MemberKey& key, InvokeScheduler::Thunk thunk, float seconds,
                               float repeat) {
    World* w = gameObject_->world();
    // Due times count from the scaled clock: a delay of -2 is due now.
    TimeNs due = w->clock.scaledNs + SecondsToNs(seconds < 0 ? 0 : seconds);
    // A repeat too short to count in nanoseconds is still a repeat.
    w->invokes.Schedule(this, key, thunk, due, repeat > 0 ? std::max(SecondsToNs(repeat), TimeNs{1}) : 0);
}

void Component::CancelInvoke() {
    // A null key stands for every method.
    CancelInvokeKey(nullptr);
}
void Component::CancelInvokeKey(const MemberKey* key) {
    gameObject_->world()->invokes.Cancel(this, key);
}
bool Component::IsInvoking() const {
    return IsInvokingKey(nullptr);
}
bool Component::IsInvokingKey(const MemberKey* key) const {
    return gameObject_->world()->invokes.IsPending(this, key);
}

RoutineHandle Component::StartCoroutine(Routine r) {
    if (!gameObject_->activeInHierarchy() || destroyPending_) {
        Debug::LogWarning("a routine cannot start on the inactive object \"" + gameObject_->name + "\"");
        return {};
    }
    World* w = gameObject_->world();
    World::CurrentScope scope(w);  // it runs to its first wait in its own world
    return w->routines.Start(this, std::move(r));
}

void Component::StopCoroutine(RoutineHandle& h) {
    gameObject_->world()->routines.Stop(h);
    h = {};
}

void Component::StopAllCoroutines() {
    gameObject_->world()->routines.StopAll(this);
}
bool Component::IsRunning(RoutineHandle h) const {
    return gameObject_->world()->routines.IsRunning(h);
}

}  // namespace bexo
