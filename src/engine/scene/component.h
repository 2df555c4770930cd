// Base of every behaviour attached to a GameObject, with the usual lifecycle: Awake once when first
// active, OnEnable, Start before the first Update, Update, LateUpdate, OnDisable, OnDestroy.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/member_key.h"
#include "engine/scene/object.h"
#include "engine/time/invoke.h"
#include "engine/time/routine.h"

namespace bexo {

class GameObject;
class Transform;
class Collider;
class World;

class Component : public Object {
public:
    /// A component is made by GameObject::AddComponent, which attaches it; one never attached has no
    /// object, and nothing below but the lifecycle hooks may be called on it.
    Component() = default;
    /// Instantiate's copy: enabled or not as the original, attached to nothing, not yet awake.
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    /// Cancels whatever delayed calls and routines it still has, so nothing calls back into it.
    ~Component() override;

    /// Once, when it is first on an object active in the hierarchy, whether it is enabled or not.
    virtual void Awake() {}
    /// Each time it becomes enabled with its object active in the hierarchy.
    virtual void OnEnable() {}
    /// Once, right before its first Update: in the first update step that begins with it enabled and
    /// active.
    virtual void Start() {}
    /// Every frame while it is enabled and active.
    virtual void Update() {}
    /// Every frame while it is enabled and active, after physics, delayed calls and routines; not before
    /// its Start has run.
    virtual void LateUpdate() {}
    /// Each time it stops being enabled and active, including right before it is destroyed.
    virtual void OnDisable() {}
    /// Once, when it is destroyed, if it was ever awake.
    virtual void OnDestroy() {}
    /// `other` began touching a collider on this object, or one that rides this object's Rigidbody. Told
    /// to every component of an active object, enabled or not.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    /// `other` stopped touching, or went away; told like OnTriggerEnter.
    virtual void OnTriggerExit(Collider* /*other*/) {}

    /// The object it is attached to.
    GameObject* gameObject() const { return gameObject_; }
    /// Its object's transform.
    Transform* transform() const;
    /// Names its exact type (one tag per class, compared by address); null for one that was neither added
    /// with AddComponent nor copied from one that was.
    const void* typeTag() const { return typeTag_; }
    /// Its object's name.
    std::string_view name() const;
    /// Its object's tag.
    std::string_view tag() const;
    /// Whether its object has tag `t`.
    bool CompareTag(std::string_view t) const;

    /// The enabled flag, whatever its object's activation.
    bool enabled() const { return enabled_; }
    /// Turns it on or off. On an object active in the hierarchy, turning on wakes it first if need be,
    /// then calls OnEnable; turning off calls OnDisable. On an inactive object, or once it is to be
    /// destroyed, only the flag changes. Routines and delayed calls carry on either way.
    void SetEnabled(bool on);
    /// Enabled, and its object active in the hierarchy (true from just before OnEnable to just before
    /// OnDisable).
    bool isActiveAndEnabled() const { return live_; }

    /// GameObject::GetComponent on its object.
    template <class T>
    T* GetComponent() const;
    /// GameObject::GetComponentInChildren on its object.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// GameObject::GetComponentInParent on its object.
    template <class T>
    T* GetComponentInParent() const;

    /// Calls `method` after `seconds` of scaled time, in the delayed-call step of a frame; a negative or
    /// NaN delay means the next such step, an infinite one never. A call made while that step runs waits
    /// for the next frame. Calling again for a method already pending adds a second call: both run.
    /// Calls run whether it is enabled or its object active; only CancelInvoke or destroying it stops them.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        ScheduleInvoke(MemberKey::Of(method), &CallMember<T>, seconds, 0.0f);
    }
    /// As Invoke, then again every `repeat` seconds until cancelled; a repeat that is not above 0 calls
    /// once. Each repeat runs in a later frame than the one before, however short it is.
    template <class T>
    void InvokeRepeating(void (T::*method)(), float seconds, float repeat) {
        ScheduleInvoke(MemberKey::Of(method), &CallMember<T>, seconds, repeat);
    }
    /// Cancels every pending call of this component; nothing if there is none.
    void CancelInvoke();
    /// Cancels every pending call of `method` on this component; nothing if there is none.
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        MemberKey k = MemberKey::Of(method);
        CancelInvokeKey(&k);
    }
    /// Whether any call of this component is pending (a repeating one stays pending while it runs).
    bool IsInvoking() const;
    /// Whether a call of `method` is pending; false while its last call runs.
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        MemberKey k = MemberKey::Of(method);
        return IsInvokingKey(&k);
    }

    /// Starts a routine owned by this component and runs it at once to its first wait, in this
    /// component's world. It stops when it ends, when stopped, or when the object is deactivated or
    /// destroyed; disabling the component does not stop it. On an object inactive in the hierarchy or
    /// one to be destroyed it does not start: a warning is logged, the routine is dropped and the handle is
    /// empty. An empty routine gives an empty handle too.
    RoutineHandle StartCoroutine(Routine r);
    /// Stops the routine of this world that `h` names, and empties `h`. A routine stopping itself runs on
    /// to its next wait. An empty handle, or one of a routine that has ended, does nothing.
    void StopCoroutine(RoutineHandle& h);
    /// Stops every routine of this component, as StopCoroutine does each.
    void StopAllCoroutines();
    /// Whether the routine `h` names has started and has neither ended nor been stopped.
    bool IsRunning(RoutineHandle h) const;

protected:
    /// Whether the frame calls its Update (for a class that overrides it; on until said otherwise). A
    /// component with nothing to do for a while turns it off, and the frame passes over it without
    /// touching it. A change made during the update step counts for the components the step has not
    /// reached yet. Copies take the original's setting.
    void SetUpdateWanted(bool on);

private:
    friend class GameObject;
    friend class World;
    friend class InvokeScheduler;
    friend class RoutineScheduler;
    using Cloner = Component* (*)(const Component&);
    // Which of Start, Update and LateUpdate its class overrides, so that the frame need not visit the
    // many components that only hold data or answer events. Unknown classes count as overriding all.
    static constexpr uint8_t kStartHook = 1, kUpdateHook = 2, kLateUpdateHook = 4,
                             kAllHooks = kStartHook | kUpdateHook | kLateUpdateHook;

    template <class T>
    static void CallMember(Component* c, const MemberKey& k) {
        (static_cast<T*>(c)->*(k.As<void (T::*)()>()))();
    }
    void ScheduleInvoke(const MemberKey& key, InvokeScheduler::Thunk thunk, float seconds, float repeat);
    void CancelInvokeKey(const MemberKey* key);
    bool IsInvokingKey(const MemberKey* key) const;

    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;
    const void* typeTag_ = nullptr;
    uint8_t hooks_ = kAllHooks;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // between OnEnable and OnDisable
    bool destroyPending_ = false;
    bool updateOff_ = false;  // SetUpdateWanted(false)
    uint32_t liveIndex_ = UINT32_MAX;
    uint32_t pendingInvokes_ = 0;
    uint32_t runningRoutines_ = 0;
};

}  // namespace bexo
