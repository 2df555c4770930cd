#include "engine/scene/world.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace bexo {

namespace {
World* newestWorld = nullptr;              // the last of the chain of live worlds
World::CurrentScope* innermost = nullptr;  // the scopes in force, innermost first
}  // namespace

World::CurrentScope::CurrentScope(World* w) : world_(w), outer_(innermost) {
    innermost = this;
}

World::CurrentScope::~CurrentScope() {
    innermost = outer_;
}

LayerTable::LayerTable() : names_{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"} {
    names_.reserve(32);
}

int LayerTable::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    if (names_.size() < 8) names_.resize(8);
    if (names_.size() >= 32) return -1;
    names_.emplace_back(name);
    return static_cast<int>(names_.size() - 1);
}

std::string_view LayerTable::LayerToName(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < names_.size()
               ? std::string_view(names_[static_cast<size_t>(layer)])
               : std::string_view();
}

World::World()
    : physics_(std::make_unique<PhysicsWorld>()),
      render_(std::make_unique<RenderWorld>()),
      older_(newestWorld) {
    if (older_) older_->newer_ = this;
    newestWorld = this;
    routines.clock = &clock;
    objects_.reserve(4096);
    roots_.reserve(256);
    live_.reserve(4096);
    liveHooks_.reserve(4096);
    destroyQueue_.reserve(256);
}

World::~World() {
    {
        CurrentScope scope(this);  // what the objects' last callbacks do happens here
        tearingDown_ = true;
        physics_->BeginTeardown();  // objects going away now tell nobody that they left
        // Objects go first, while the schedulers they cancel from still exist.
        while (!roots_.empty())
            DestroyNow(roots_.back()->gameObject());
        objects_.clear();
    }
    // Out of the chain wherever it sits, and out of every scope that still names it.
    if (older_) older_->newer_ = newer_;
    if (newer_)
        newer_->older_ = older_;
    else
        newestWorld = older_;
    for (CurrentScope* s = innermost; s; s = s->outer_)
        if (s->world_ == this) s->world_ = nullptr;
}

World* World::current() {
    for (const CurrentScope* s = innermost; s; s = s->outer_)
        if (s->world_) return s->world_;
    return newestWorld;
}

int World::NameToLayer(std::string_view name) {
    World* w = current();
    return w ? w->layers.NameToLayer(name) : -1;
}

std::string_view World::LayerToName(int layer) {
    World* w = current();
    return w ? w->layers.LayerToName(layer) : std::string_view();
}

void World::Register(GameObject* go) {
    go->world_ = this;
    go->worldIndex_ = objects_.size();
    objects_.emplace_back(go);
    roots_.push_back(go->transform());
    go->activeInHierarchy_ = go->activeSelf_;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    GameObject* go;
    {
        CurrentScope scope(this);
        go = new GameObject(std::move(name));
    }
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

// ---- activation ----------------------------------------------------------------------------------

uint8_t World::LiveHooksOf(const Component* c) {
    uint8_t h = c->hooks_;
    if (c->updateOff_) h = static_cast<uint8_t>(h & ~Component::kUpdateHook);
    return static_cast<uint8_t>(h | (c->started_ ? kStarted : 0));
}

void World::AddLive(Component* c) {
    c->live_ = true;
    c->liveIndex_ = static_cast<uint32_t>(live_.size());
    live_.push_back(c);
    liveHooks_.push_back(LiveHooksOf(c));
}

void World::SetLiveUpdate(const Component* c) {
    if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) {
        uint8_t& h = liveHooks_[c->liveIndex_];
        h = static_cast<uint8_t>((h & ~Component::kUpdateHook) | (LiveHooksOf(c) & Component::kUpdateHook));
    }
}

void World::RemoveLive(Component* c) {
    c->live_ = false;
    if (c->liveIndex_ < live_.size() && live_[c->liveIndex_] == c) {
        live_[c->liveIndex_] = nullptr;
        liveHooks_[c->liveIndex_] = kStarted;  // a hole is never due: the frame passes over it
        ++deadLive_;
    }
    c->liveIndex_ = UINT32_MAX;
}

void World::MarkTree(GameObject* go, bool active) {
    go->activeInHierarchy_ = active;
    for (Transform* child : go->transform()->children())
        if (child->gameObject()->activeSelf_) MarkTree(child->gameObject(), active);
}

void World::Activate(GameObject* go) {
    // Callbacks may change anything: every step checks again that it still applies.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (!go->activeInHierarchy_) return;
        if (c->destroyPending_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->live_ && go->activeInHierarchy_ && !c->destroyPending_) {
            AddLive(c);
            c->OnEnable();
        }
    }
}

void World::Deactivate(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (go->activeInHierarchy_) return;
        routines.StopAll(c);
        if (c->live_) {
            RemoveLive(c);
            c->OnDisable();
        }
    }
}

void World::ActivateTree(GameObject* go) {
    if (!go->activeInHierarchy_) return;
    Activate(go);
    Transform* t = go->transform();
    for (size_t i = 0; i < t->children().size(); ++i)
        ActivateTree(t->children()[i]->gameObject());
}

void World::DeactivateTree(GameObject* go) {
    if (go->activeInHierarchy_) return;
    Deactivate(go);
    Transform* t = go->transform();
    for (size_t i = 0; i < t->children().size(); ++i)
        DeactivateTree(t->children()[i]->gameObject());
}

void World::RefreshActivation(GameObject* go, bool wasActive) {
    Transform* p = go->transform()->parent();
    bool now = go->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == wasActive) return;
    MarkTree(go, now);
    if (go->building_) return;
    if (now)
        ActivateTree(go);
    else
        DeactivateTree(go);
}

// ---- copies -------------------------------------------------------------------------------------

struct World::CloneMap {
    std::unordered_map<const Object*, Object*> map;
    std::vector<RefBase*> refs;
    std::vector<GameObject*> made;
};

GameObject* World::CloneTree(const GameObject* src, Transform* parent, CloneMap& m) {
    GameObject* copy = CreateObject(src->name);
    copy->building_ = true;
    copy->activeSelf_ = src->activeSelf_;
    copy->tag = src->tag;
    copy->layer = src->layer;
    m.map[src] = copy;
    m.map[src->transform()] = copy->transform();
    m.made.push_back(copy);
    Transform* t = copy->transform();
    const Transform* st = src->transform();
    t->localPosition_ = st->localPosition_;
    t->localRotation_ = st->localRotation_;
    t->localScale_ = st->localScale_;
    if (parent) t->SetParent(parent, false);
    for (const auto& c : src->components()) {
        Component* cc = nullptr;
        if (c->cloner_) {
            std::vector<RefBase*>*& capture = detail::CloneCapture();
            std::vector<RefBase*>* saved = capture;
            capture = &m.refs;
            cc = c->cloner_(*c);
            capture = saved;
        }
        if (!cc) {
            Debug::LogWarning("a component of \"" + src->name + "\" cannot be copied");
            continue;
        }
        m.map[c.get()] = cc;
        copy->AttachComponent(cc, c->cloner_);
    }
    for (Transform* child : st->children())
        CloneTree(child->gameObject(), t, m);
    return copy;
}

void World::RecomputeActive(GameObject* go, bool parentActive) {
    go->activeInHierarchy_ = parentActive && go->activeSelf_;
    for (Transform* child : go->transform()->children())
        RecomputeActive(child->gameObject(), go->activeInHierarchy_);
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    CurrentScope scope(this);
    CloneMap m;
    GameObject* root = CloneTree(original, nullptr, m);
    for (RefBase* r : m.refs) {
        Object* target = r->raw();
        if (!target) continue;
        auto it = m.map.find(target);
        if (it != m.map.end()) r->Reset(it->second);
    }
    Transform* t = root->transform();
    if (!original->transform()->parent() || parent) {
        // A root copy takes the original's place in the world.
        t->localPosition_ = original->transform()->position();
        t->localRotation_ = original->transform()->rotation();
        t->MarkDirty();
    }
    if (parent) {
        if (worldPositionStays) {
            t->SetParent(parent, true);
        } else {
            t->localPosition_ = original->transform()->localPosition_;
            t->localRotation_ = original->transform()->localRotation_;
            t->SetParent(parent, false);
        }
    }
    for (GameObject* go : m.made)
        go->building_ = false;
    Transform* p = t->parent();
    RecomputeActive(root, !p || p->gameObject()->activeInHierarchy_);
    ActivateTree(root);
    return root;
}

GameObject* World::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    GameObject* go = Instantiate(original, parent, false);
    if (go) {
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation);
    }
    return go;
}

// ---- destruction --------------------------------------------------------------------------------

void World::Destroy(GameObject* go, float delay) {
    if (!go) return;
    if (go->world_ != this) return go->world_->Destroy(go, delay);
    if (go->destroyPending_) return;
    if (!(delay > 0)) go->destroyPending_ = true;
    destroyQueue_.push_back({go, nullptr, clock.scaledNs + (delay > 0 ? SecondsToNs(delay) : 0)});
}

void World::Destroy(Component* c) {
    if (!c) return;
    if (c->gameObject()->world_ != this) return c->gameObject()->world_->Destroy(c);
    if (c->destroyPending_) return;
    if (c == c->gameObject()->transform()) {
        Debug::LogWarning("a Transform cannot be destroyed; destroy its object instead");
        return;
    }
    c->destroyPending_ = true;
    destroyQueue_.push_back({nullptr, c, clock.scaledNs});
}

void World::DestroyImmediate(GameObject* go) {
    if (go) go->world_->DestroyNow(go);
}

void World::TearDown(Component* c) {
    c->destroyPending_ = true;
    if (c->live_) {
        RemoveLive(c);
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    invokes.Cancel(c, nullptr);
    routines.StopAll(c);
}

void World::DestroyComponentNow(Component* c) {
    TearDown(c);
    auto& list = c->gameObject()->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);  // deletes it
}

void World::DestroyNow(GameObject* go) {
    go->destroyPending_ = true;
    // Leave the hierarchy's active set first, so every OnDisable runs while the whole tree still exists.
    if (go->activeSelf_ && go->activeInHierarchy_) {
        go->activeSelf_ = false;
        MarkTree(go, false);
        go->activeInHierarchy_ = false;
        DeactivateTree(go);
    }
    Transform* t = go->transform();
    while (!t->children_.empty())
        DestroyNow(t->children_.back()->gameObject());
    for (size_t i = go->components_.size(); i-- > 0;)
        TearDown(go->components_[i].get());
    auto& siblings = t->SiblingList();
    siblings.erase(std::find(siblings.begin(), siblings.end(), t));
    t->parent_ = nullptr;
    go->components_.clear();
    // Free it: the last object of the list takes its slot.
    size_t index = go->worldIndex_;
    if (index != objects_.size() - 1) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->worldIndex_ = index;
    }
    objects_.pop_back();
}

void World::FlushDestroys() {
    // Destroys requested by OnDestroy handlers run in this same pass.
    for (size_t i = 0; i < destroyQueue_.size();) {
        PendingDestroy d = destroyQueue_[i];
        if (d.due > clock.scaledNs + kWaitToleranceNs) {
            ++i;
            continue;
        }
        destroyQueue_.erase(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(i));
        if (GameObject* go = d.go.get())
            DestroyNow(go);
        else if (Component* c = d.component.get())
            DestroyComponentNow(c);
    }
}

// ---- lookup -------------------------------------------------------------------------------------

namespace {
// The active objects under t, parents before children and children in order, until `stop` holds for one:
// that one is returned.
template <class Stop>
GameObject* FirstActive(Transform* t, const Stop& stop) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return nullptr;
    if (stop(go)) return go;
    for (Transform* c : t->children())
        if (GameObject* hit = FirstActive(c, stop)) return hit;
    return nullptr;
}

template <class Stop>
GameObject* FirstActive(const std::vector<Transform*>& roots, const Stop& stop) {
    for (Transform* r : roots)
        if (GameObject* hit = FirstActive(r, stop)) return hit;
    return nullptr;
}
}  // namespace

GameObject* World::Find(std::string_view path) const {
    if (path.find('/') == std::string_view::npos)
        return FirstActive(roots_, [path](const GameObject* go) { return go->name == path; });
    bool fromRoot = path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // A path from a root must start at a root; a relative path may start at any object.
    for (const auto& o : objects_) {
        GameObject* go = o.get();
        if (go->name != first) continue;
        if (fromRoot && go->transform()->parent()) continue;
        Transform* hit = rest.empty() ? go->transform() : go->transform()->Find(rest);
        if (hit && hit->gameObject()->activeInHierarchy()) return hit->gameObject();
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    return FirstActive(roots_, [tag](const GameObject* go) { return go->tag == tag; });
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    FirstActive(roots_, [tag, &out](GameObject* go) {
        if (go->tag == tag) out.push_back(go);
        return false;
    });
}

// ---- the frame ----------------------------------------------------------------------------------

namespace {
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
uint64_t EightBytes(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
}  // namespace

// The eight hook bytes from p with every byte that is due in the update step nonzero: one not yet
// started, or with an Update.
uint64_t World::DueBytes(const uint8_t* p) {
    constexpr uint64_t mask = kEveryByte * (kStarted | Component::kUpdateHook), quiet = kEveryByte * kStarted;
    return (EightBytes(p) & mask) ^ quiet;
}

// The update step's visit of live component i: Start first if it has not started, then Update.
void World::RunUpdate(size_t i) {
    const uint8_t hooks = liveHooks_[i];
    Component* c = live_[i];
    if (!c) return;
    // kStarted is set together with started_, so a started one is not touched before its Update.
    if (!(hooks & kStarted) && !c->started_) {
        c->started_ = true;
        liveHooks_[i] |= kStarted;
        if (hooks & Component::kStartHook) c->Start();
        if (!c->live_) return;
    }
    if (hooks & Component::kUpdateHook) c->Update();
}

// The eight hook bytes from p with the top bit set in every byte that has both started and a LateUpdate.
uint64_t World::LateBytes(const uint8_t* p) {
    static_assert(kStarted == 0x80 && Component::kLateUpdateHook == 0x04);
    constexpr uint64_t want = kEveryByte * (kStarted | Component::kLateUpdateHook);
    const uint64_t t = (EightBytes(p) & want) ^ want;  // a zero byte is one that is due
    // Each byte's 0x04 moved up onto its 0x80: the top bit then says whether either is missing.
    return ~(t | (t << 5)) & (kEveryByte * 0x80);
}

void World::Step(double realSeconds) {
    CurrentScope scope(this);
    clock.Advance(realSeconds);
    input.BeginFrame();
    if (onBeforeUpdate) onBeforeUpdate();

    // Components enabled during this loop are appended and first update next frame. Most live components
    // have nothing to run: the hook bytes are read eight at a time, and only the ones due are visited, each
    // word read afresh after every visit, since a callback may change the hooks of those still ahead.
    const size_t n = live_.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (uint64_t due = DueBytes(liveHooks_.data() + i); due != 0;) {
            const size_t k = static_cast<size_t>(std::countr_zero(due)) / 8;
            RunUpdate(i + k);
            due = DueBytes(liveHooks_.data() + i) & (k == 7 ? 0 : ~uint64_t{0} << (8 * (k + 1)));
        }
    }
    for (; i < n; ++i)
        if ((liveHooks_[i] & (kStarted | Component::kUpdateHook)) != kStarted) RunUpdate(i);

    if (clock.deltaTime > 0) physics_->Step(clock.deltaTime);

    invokes.Run(clock.scaledNs);
    routines.Run(clock);

    const size_t m = live_.size();
    constexpr uint8_t kLate = kStarted | Component::kLateUpdateHook;
    auto runLate = [this](size_t at) {
        if (Component* c = live_[at]; c && c->started_) c->LateUpdate();
    };
    for (i = 0; i + 8 <= m; i += 8) {
        for (uint64_t due = LateBytes(liveHooks_.data() + i); due != 0;) {
            const size_t k = static_cast<size_t>(std::countr_zero(due)) / 8;
            runLate(i + k);
            due = LateBytes(liveHooks_.data() + i) & (k == 7 ? 0 : ~uint64_t{0} << (8 * (k + 1)));
        }
    }
    for (; i < m; ++i)
        if ((liveHooks_[i] & kLate) == kLate) runLate(i);

    routines.RunEndOfFrame(clock);
    FlushDestroys();

    // Holes are closed up, keeping the order, once they are an eighth of the list (or it nears its
    // capacity): closing touches every component after the first hole.
    if (deadLive_ > 0 && (deadLive_ * 8 >= live_.size() || live_.size() + kLiveSlack > live_.capacity())) {
        size_t w = 0;
        for (size_t r = 0; r < live_.size(); ++r) {
            if (!live_[r]) continue;
            if (w != r) {
                live_[w] = live_[r];
                liveHooks_[w] = liveHooks_[r];
                live_[w]->liveIndex_ = static_cast<uint32_t>(w);
            }
            ++w;
        }
        live_.resize(w);
        liveHooks_.resize(w);
        deadLive_ = 0;
    }

    if (onRender) onRender();
}

}  // namespace bexo
