// The world: every object of the scene, the clock, delayed calls, routines, physics, what it draws, its
// layer names, input and the random source, and the frame that runs them in a fixed order.
#pragma once

#include <functional>
#include <memory>
#include <string>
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
class RenderWorld;

/// Numbered layers of one world by name: the engine's own at 0, 1, 2, 4 and 5 ("Default" is 0), the
/// game's from 8 up to 31.
class LayerTable {
public:
    LayerTable();
    /// The number of the layer with that name; a name not seen before takes the next free number. -1 for
    /// an empty name, or for a new one once all 32 numbers are taken.
    int NameToLayer(std::string_view name);
    /// The name of a layer; empty for a number out of 0..31 or one without a name.
    std::string_view LayerToName(int layer) const;

private:
    std::vector<std::string> names_;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the game is running in: the one whose frame is running, or that is creating, copying or
    /// tearing down objects, or starting a routine, at the moment; otherwise the newest one constructed
    /// that is still alive. Null when no world is alive. Worlds may be destroyed in any order.
    static World* current();

    /// Makes `w` the current world for as long as it lives; scopes nest. A world destroyed while a scope
    /// names it stops being current through that scope.
    class CurrentScope {
    public:
        explicit CurrentScope(World* w);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        friend class World;
        World* world_;
        CurrentScope* outer_;
    };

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
    /// Destroys the object and its children at the end of the frame, or `delay` seconds of scaled time
    /// later; always in the object's own world. Nothing for null or an object already to be destroyed at
    /// the end of this frame; of several delayed destroys, the one due first counts.
    void Destroy(GameObject* go, float delay = 0.0f);
    /// Destroys one component at the end of the frame, in its own world. Nothing for null or a second
    /// time; a Transform is refused with a warning.
    void Destroy(Component* c);
    /// Destroys at once, in the object's own world: for tearing down, never inside a frame. Nothing for
    /// null.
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
    /// Set by the game when the player asks to leave it; the window loop ends when it sees it.
    bool quitRequested = false;
    Rng rng;
    PhysicsWorld& physics() { return *physics_; }
    /// What this world's renderers, cameras, lights and effects have registered, and its global shader
    /// values.
    RenderWorld& render() { return *render_; }
    const RenderWorld& render() const { return *render_; }
    /// Called at the end of every frame to draw it; empty in headless runs.
    std::function<void()> onRender;
    /// Called right after input is applied, before Update: the autopilot or a test script feeds input here.
    std::function<void()> onBeforeUpdate;

    /// This world's layer names.
    LayerTable layers;
    /// NameToLayer of the current world's layers; -1 with no world.
    static int NameToLayer(std::string_view name);
    /// LayerToName of the current world's layers; empty with no world.
    static std::string_view LayerToName(int layer);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void Register(GameObject* go);
    void AddLive(Component* c);
    void RemoveLive(Component* c);
    /// The hook byte of live component c, as its class and SetUpdateWanted have it.
    static uint8_t LiveHooksOf(const Component* c);
    /// Takes c's SetUpdateWanted into its live entry.
    void SetLiveUpdate(const Component* c);
    void Activate(GameObject* go);
    void Deactivate(GameObject* go);
    void ActivateTree(GameObject* go);
    void DeactivateTree(GameObject* go);
    void MarkTree(GameObject* go, bool active);
    void RefreshActivation(GameObject* go, bool wasActive);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void TearDown(Component* c);
    void FlushDestroys();
    struct CloneMap;
    GameObject* CloneTree(const GameObject* src, Transform* parent, CloneMap& m);
    void RecomputeActive(GameObject* go, bool parentActive);
    std::vector<Transform*>& RootList() { return roots_; }

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> live_;
    // Beside each of live_: its Component::hooks_, and kStarted once its Start has run, so the frame
    // passes over the components with nothing to run without touching them.
    static constexpr uint8_t kStarted = 0x80;
    std::vector<uint8_t> liveHooks_;
    static uint64_t DueBytes(const uint8_t* p);
    void RunUpdate(size_t i);
    static uint64_t LateBytes(const uint8_t* p);
    size_t deadLive_ = 0;                      // holes in live_ (null entries)
    static constexpr size_t kLiveSlack = 256;  // room kept free in live_ for the components a frame adds
    struct PendingDestroy {
        Ref<GameObject> go;
        Ref<Component> component;
        TimeNs due;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<RenderWorld> render_;
    World* older_ = nullptr;  // the chain of live worlds in the order they were built
    World* newer_ = nullptr;
    bool tearingDown_ = false;
};

/// World::Instantiate in the current world; null with no world.
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    World* w = World::current();
    return w ? w->Instantiate(original, parent, worldPositionStays) : nullptr;
}
/// World::Destroy in the object's own world; nothing for null.
inline void Destroy(GameObject* go, float delay = 0.0f) {
    if (go) go->world()->Destroy(go, delay);
}

}  // namespace bexo
