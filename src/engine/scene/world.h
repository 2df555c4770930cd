// The world: every object of the scene, the clock, delayed calls, routines, physics, input and the random
// source, and the frame that runs them in a fixed order.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/time/invoke.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"

namespace bexo {

class PhysicsWorld;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the game is running in; the newest one constructed that is still alive.
    static World* current();

    /// One frame: input, Start/Update, physics and triggers, delayed calls and routines, LateUpdate,
    /// end-of-frame waits, deferred destroys, then drawing.
    void Step(double realSeconds);

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// A deep copy of `original` and its children with their components; references inside the copied
    /// tree point into the copy. The copy keeps the original's exact name.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    /// Destroys at the end of the frame (or `delay` seconds of scaled time later).
    void Destroy(GameObject* go, float delay = 0.0f);
    void Destroy(Component* c);
    /// Destroys at once: for tearing down, never inside a frame.
    void DestroyImmediate(GameObject* go);

    GameObject* Find(std::string_view pathOrName) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    const std::vector<Transform*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    size_t liveComponentCount() const { return live_.size() - deadLive_; }

    Clock clock;
    InvokeScheduler invokes;
    RoutineScheduler routines;
    InputState input;
    Rng rng;
    PhysicsWorld& physics() { return *physics_; }
    /// Called at the end of every frame to draw it; empty in headless runs.
    std::function<void()> onRender;
    /// Called right after input is applied, before Update: the autopilot or a test script feeds input here.
    std::function<void()> onBeforeUpdate;

    /// Numbered layers by name ("Default" is 0); a new name gets the next free number.
    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(GameObject* go);
    void AddLive(Component* c);
    void RemoveLive(Component* c);
    void Activate(GameObject* go);
    void Deactivate(GameObject* go);
    void ActivateTree(GameObject* go);
    void DeactivateTree(GameObject* go);
    void MarkTree(GameObject* go, bool active);
    void RefreshActivation(GameObject* go, bool wasActive);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void FlushDestroys();
    struct CloneMap;
    GameObject* CloneTree(const GameObject* src, Transform* parent, CloneMap& m);
    void RecomputeActive(GameObject* go, bool parentActive);
    std::vector<Transform*>& RootList() { return roots_; }

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> live_;
    size_t deadLive_ = 0;
    struct PendingDestroy {
        Ref<GameObject> go;
        Ref<Component> component;
        TimeNs due;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::unique_ptr<PhysicsWorld> physics_;
    World* previous_ = nullptr;
    bool tearingDown_ = false;
};

/// Shorthands on the current world.
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return World::current()->Instantiate(original, parent, worldPositionStays);
}
inline void Destroy(GameObject* go, float delay = 0.0f) {
    World::current()->Destroy(go, delay);
}

}  // namespace bexo
