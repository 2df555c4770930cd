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
    Component() = default;
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    std::string_view name() const;
    std::string_view tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Delayed calls on scaled time, keyed by the method.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        ScheduleInvoke(MemberKey::Of(method), &CallMember<T>, seconds, 0.0f);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float seconds, float repeat) {
        ScheduleInvoke(MemberKey::Of(method), &CallMember<T>, seconds, repeat);
    }
    void CancelInvoke();
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        MemberKey k = MemberKey::Of(method);
        CancelInvokeKey(&k);
    }
    bool IsInvoking() const;
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        MemberKey k = MemberKey::Of(method);
        return IsInvokingKey(&k);
    }

    // Routines belong to this component; they stop when its object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(RoutineHandle& h);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle h) const;

private:
    friend class GameObject;
    friend class World;
    friend class InvokeScheduler;
    friend class RoutineScheduler;
    using Cloner = Component* (*)(const Component&);

    template <class T>
    static void CallMember(Component* c, const MemberKey& k) {
        (static_cast<T*>(c)->*(k.As<void (T::*)()>()))();
    }
    void ScheduleInvoke(const MemberKey& key, InvokeScheduler::Thunk thunk, float seconds, float repeat);
    void CancelInvokeKey(const MemberKey* key);
    bool IsInvokingKey(const MemberKey* key) const;

    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // between OnEnable and OnDisable
    bool destroyPending_ = false;
    uint32_t liveIndex_ = UINT32_MAX;
    uint32_t pendingInvokes_ = 0;
    uint32_t runningRoutines_ = 0;
};

}  // namespace bexo
