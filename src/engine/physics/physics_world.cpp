#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace bexo {

namespace {
constexpr size_t kNoEvent = SIZE_MAX;
constexpr Bounds kNowhere{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}
uint32_t Low(uint64_t k) {
    return static_cast<uint32_t>(k >> 32);
}
uint32_t High(uint64_t k) {
    return static_cast<uint32_t>(k);
}
uint32_t LayerOf(const Collider* c) {
    return static_cast<uint32_t>(c->gameObject()->layer) & 31u;
}
}  // namespace

PhysicsWorld::PhysicsWorld() {
    // Sized for a full game scene, so that a running game never grows them.
    slots_.reserve(1024);
    bounds_.reserve(1024);
    freeSlots_.reserve(1024);
    bodies_.reserve(64);
    bodyObjects_.reserve(64);
    riders_.reserve(256);
    sorted_.reserve(1024);
    large_.reserve(64);
    pairs_.reserve(512);
    found_.reserve(512);
    events_.reserve(256);
    leaving_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever outlives the world must not reach back into it.
    for (Entry& e : slots_)
        if (e.collider) {
            e.collider->slot_.world = nullptr;
            e.collider->slot_.index = UINT32_MAX;
        }
    for (Rigidbody* rb : bodies_) {
        rb->slot_.world = nullptr;
        rb->slot_.index = UINT32_MAX;
    }
}

// ---- registration -------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider* c) {
    if (!c || c->slot_.world) return;
    uint32_t s;
    if (!freeSlots_.empty()) {
        s = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        s = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        bounds_.push_back(kNowhere);
    }
    Entry& e = slots_[s];
    e = Entry{};
    e.collider = c;
    e.id = c->instanceId();
    bounds_[s] = kNowhere;  // takes part from the next step on
    c->slot_.world = this;
    c->slot_.index = s;
    ridersStale_ = true;
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c && c->slot_.world == this) Remove(c, true);
}

void PhysicsWorld::Remove(Collider* c, bool notify) {
    const uint32_t s = c->slot_.index;
    const ObjectId cid = c->instanceId();
    c->slot_.world = nullptr;
    c->slot_.index = UINT32_MAX;

    // The pairs go first, so that whatever the callbacks below do sees this collider gone. The range of
    // leaving_ from `base` is this call's own: nested calls push above it and cut back to where they began.
    const size_t base = leaving_.size();
    size_t w = 0;
    for (size_t r = 0; r < pairs_.size(); ++r) {
        uint64_t k = pairs_[r];
        if (Low(k) == s || High(k) == s) {
            const Entry& o = slots_[Low(k) == s ? High(k) : Low(k)];
            leaving_.push_back({o.collider, o.id});
        } else {
            pairs_[w++] = k;
        }
    }
    pairs_.resize(w);
    slots_[s] = Entry{};
    bounds_[s] = kNowhere;
    freeSlots_.push_back(s);
    ridersStale_ = true;

    if (notify && !silent_) {
        const size_t end = leaving_.size();
        for (size_t i = base; i < end; ++i) {
            Leaving l = leaving_[i];
            // An enter of this very step that the other side has not heard yet is withdrawn instead: it
            // must not hear a leave without an enter.
            bool otherEntered = true;
            for (Event& ev : events_) {
                if (!ev.enter || ev.cancelled) continue;
                bool otherIsA = ev.a == l.other && ev.aId == l.otherId && ev.b == c && ev.bId == cid;
                bool otherIsB = ev.b == l.other && ev.bId == l.otherId && ev.a == c && ev.aId == cid;
                if (!otherIsA && !otherIsB) continue;
                otherEntered = otherIsA ? ev.progress >= 1 : ev.progress >= 2;
                ev.cancelled = true;
                break;
            }
            if (otherEntered) TellSide(l.other, l.otherId, c, cid, false, kNoEvent);
        }
    }
    leaving_.resize(base);
}

void PhysicsWorld::Register(Rigidbody* rb) {
    if (!rb || rb->slot_.world) return;
    rb->slot_.world = this;
    rb->slot_.index = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(rb);
    bodiesChanged_ = true;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    if (rb && rb->slot_.world == this) RemoveBody(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    uint32_t i = rb->slot_.index;
    rb->slot_.world = nullptr;
    rb->slot_.index = UINT32_MAX;
    if (i != bodies_.size() - 1) {
        bodies_[i] = bodies_.back();
        bodies_[i]->slot_.index = i;
    }
    bodies_.pop_back();
    bodiesChanged_ = true;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    if (ignore) {
        ignore_[ua] |= 1u << ub;
        ignore_[ub] |= 1u << ua;
    } else {
        ignore_[ua] &= ~(1u << ub);
        ignore_[ub] &= ~(1u << ua);
    }
    anyIgnored_ = false;
    for (uint32_t bits : ignore_)
        anyIgnored_ |= bits != 0;
}

bool PhysicsWorld::Ignored(const Collider* a, const Collider* b) const {
    return anyIgnored_ && Ignored(LayerOf(a), LayerOf(b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return Ignored(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

// ---- the step -----------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || stepping_) return;
    stepping_ = true;
    Integrate(dt);
    Refresh();
    FindPairs();

    // Leaves before enters, so that a body crossing from one volume into the next hears them in that order.
    events_.clear();
    for (size_t i = 0, j = 0; i < pairs_.size(); ++i) {
        while (j < found_.size() && found_[j] < pairs_[i])
            ++j;
        if (j < found_.size() && found_[j] == pairs_[i]) continue;
        const Entry& a = slots_[Low(pairs_[i])];
        const Entry& b = slots_[High(pairs_[i])];
        events_.push_back({a.collider, b.collider, a.id, b.id, false});
    }
    for (size_t i = 0, j = 0; j < found_.size(); ++j) {
        while (i < pairs_.size() && pairs_[i] < found_[j])
            ++i;
        if (i < pairs_.size() && pairs_[i] == found_[j]) continue;
        const Entry& a = slots_[Low(found_[j])];
        const Entry& b = slots_[High(found_[j])];
        events_.push_back({a.collider, b.collider, a.id, b.id, true});
    }
    pairs_.swap(found_);
    Dispatch();
    stepping_ = false;
}

void PhysicsWorld::Integrate(float dt) {
    for (Rigidbody* rb : bodies_) {
        Transform* t = rb->transform();
        const bool placed = rb->hasMovePosition_, turned = rb->hasMoveRotation_;
        if (placed) t->SetPosition(rb->movePosition_);
        if (turned) t->SetRotation(rb->moveRotation_);
        rb->hasMovePosition_ = rb->hasMoveRotation_ = false;

        if (!rb->isKinematic && !rb->sleeping_) {
            Vector3 a = rb->force_ * (1.0f / std::max(rb->mass, 1e-7f)) + rb->acceleration_;
            if (rb->useGravity) a += gravity;
            // Exact for a constant push over the step, so a fall covers g t^2 / 2 whatever the frame rate.
            if (!placed) t->SetPosition(t->position() + rb->velocity * dt + a * (0.5f * dt * dt));
            rb->velocity += a * dt;
            if (rb->drag > 0) rb->velocity *= std::max(0.0f, 1.0f - rb->drag * dt);

            const Vector3 i = rb->inertiaTensor;
            Vector3 alpha{rb->torque_.x / std::max(i.x, 1e-7f), rb->torque_.y / std::max(i.y, 1e-7f),
                          rb->torque_.z / std::max(i.z, 1e-7f)};
            alpha += rb->angularAcceleration_;
            Vector3 w0 = rb->angularVelocity;
            rb->angularVelocity += alpha * dt;
            Vector3 w = (w0 + rb->angularVelocity) * 0.5f;
            if (rb->angularDrag > 0) rb->angularVelocity *= std::max(0.0f, 1.0f - rb->angularDrag * dt);
            float speed = w.magnitude();
            if (!turned && speed > 1e-9f) {
                Quaternion dq = Quaternion::AngleAxis(speed * dt * Mathf::Rad2Deg, w / speed);
                t->SetRotation((dq * t->rotation()).normalized());
            }
        }
        rb->force_ = rb->acceleration_ = rb->torque_ = rb->angularAcceleration_ = Vector3{};
    }
}

template <class F>
auto PhysicsWorld::OnShape(const Collider* c, F f) {
    switch (c->kind_) {
        case Collider::ShapeKind::Box:
            return f(static_cast<const BoxCollider*>(c));
        case Collider::ShapeKind::Sphere:
            return f(static_cast<const SphereCollider*>(c));
        case Collider::ShapeKind::Other:
            break;
    }
    return f(c);
}

Vector3 PhysicsWorld::ShapeSizeOf(const Collider* c) {
    return OnShape(c, [](const auto* s) { return s->shapeSize(); });
}

bool PhysicsWorld::TurnsWithObject(const Collider* c) {
    return OnShape(c, [](const auto* s) { return s->turnsWithObject(); });
}

bool PhysicsWorld::HasOwnBody(const GameObject* go) const {
    return std::binary_search(bodyObjects_.begin(), bodyObjects_.end(), go, std::less<const GameObject*>());
}

void PhysicsWorld::Ride(const Transform* t, int32_t body) {
    for (const auto& c : t->gameObject()->components()) {
        auto* collider = detail::As<Collider>(c.get());
        if (!collider || collider->slot_.world != this) continue;
        Entry& e = slots_[collider->slot_.index];
        if (e.body < 0) riders_.push_back(collider->slot_.index);
        e.body = body;
    }
    for (const Transform* child : t->children())
        if (!HasOwnBody(child->gameObject())) Ride(child, body);  // a nearer body takes over below it
}

void PhysicsWorld::Refresh() {
    if (bodiesChanged_) {
        bodyObjects_.clear();
        for (Rigidbody* rb : bodies_)
            bodyObjects_.push_back(rb->gameObject());
        std::sort(bodyObjects_.begin(), bodyObjects_.end(), std::less<const GameObject*>());
        bodiesChanged_ = false;
        ridersStale_ = true;
    }
    // Summed in locals, in slot order, and stored once.
    Vector3 centerSum, centerSquares, extentSum;
    const uint32_t slotCount = static_cast<uint32_t>(slots_.size());
    for (uint32_t s = 0; s < slotCount; ++s) {
        Entry& e = slots_[s];
        if (!e.collider) continue;
        const Collider* c = e.collider;
        // Most colliders stand still: their shape is taken again only once their transform, centre or
        // size has changed. A transform whose placement has not moved on since the shape was taken has
        // changed in nothing.
        const Transform* t = e.shapeTransform ? e.shapeTransform : c->transform();
        const Vector3 size = ShapeSizeOf(c);
        bool stale = e.shapeTransform != t || !(e.shapeCenter == c->center) || !(e.shapeSize == size);
        if (!stale && e.placementVersion != t->placementVersion())
            stale = e.shapeVersion != (TurnsWithObject(c) ? t->placementVersion() : t->originVersion());
        if (stale) {
            e.shape = c->worldShape();
            e.shapeTransform = t;
            // Read after worldShape, which brings the transform up to date.
            e.shapeVersion = TurnsWithObject(c) ? t->placementVersion() : t->originVersion();
            e.shapeCenter = c->center;
            e.shapeSize = size;
            // Taken while the transform is up to date, so that any change after it moves it on.
            e.placementVersion = t->placementVersion();
            bounds_[s] = e.shape.bounds();
        }
        const Bounds& b = bounds_[s];
        const Vector3 mid = b.center();
        centerSum += mid;
        centerSquares += Vector3::Scale(mid, mid);
        extentSum += b.size();
        e.trigger = c->isTrigger;
    }
    centerSum_ = centerSum;
    centerSquares_ = centerSquares;
    extentSum_ = extentSum;
    // Found downwards from the few bodies rather than upwards from every collider, and again only when a
    // collider, a body or a parent has changed since.
    if (ridersStale_) {
        for (uint32_t s : riders_)
            slots_[s].body = -1;
        riders_.clear();
        for (size_t i = 0; i < bodies_.size(); ++i)
            Ride(bodies_[i]->transform(), static_cast<int32_t>(i));
        ridersStale_ = false;
    }
}

void PhysicsWorld::Sort() {
    const float count = static_cast<float>(colliderCount());
    if (count == 0) {
        sorted_.clear();
        large_.clear();
        return;
    }
    // The axis of widest spread, changed only for a clearly wider one: a change costs a full sort.
    float spread[3];
    for (int k = 0; k < 3; ++k) {
        float mean = centerSum_[k] / count;
        spread[k] = centerSquares_[k] / count - mean * mean;
    }
    int widest = spread[0] >= spread[1] ? (spread[0] >= spread[2] ? 0 : 2) : (spread[1] >= spread[2] ? 1 : 2);
    if (spread[widest] > 1.5f * spread[axis_]) axis_ = widest;
    const int ax = axis_;
    const float longest = 4.0f * extentSum_[ax] / count;

    // Last step's order first, then newcomers at the end; the low ends are taken afresh.
    ++step_;
    large_.clear();
    reach_ = 0;
    size_t w = 0;
    auto keep = [&](uint32_t s) {
        Entry& e = slots_[s];
        e.sortedStep = step_;
        const float low = bounds_[s].min[ax], extent = bounds_[s].max[ax] - low;
        if (extent > longest) {
            large_.push_back(s);
            return;
        }
        if (extent > reach_) reach_ = extent;            // false for NaN, which no test passes anyway
        sorted_[w++] = {low == low ? low : FLT_MAX, s};  // a broken transform must not break the ordering
    };
    const size_t kept = sorted_.size();
    for (size_t r = 0; r < kept; ++r) {
        uint32_t s = sorted_[r].slot;
        if (slots_[s].collider && slots_[s].sortedStep != step_) keep(s);
    }
    sorted_.resize(w);
    for (uint32_t s = 0; s < slots_.size(); ++s)
        if (slots_[s].collider && slots_[s].sortedStep != step_) {
            sorted_.push_back({});
            keep(s);
        }
    sorted_.resize(w);  // a newcomer that stood aside left its place unused

    // Things move little between steps, so insertion sort does almost nothing; a big shuffle (an axis
    // change, a pool respawning a lot at once) falls back to a full sort.
    size_t moves = 0;
    const size_t budget = 8 * sorted_.size() + 64;
    bool shuffled = false;
    for (size_t i = 1; i < sorted_.size() && !shuffled; ++i) {
        const Swept x = sorted_[i];
        size_t j = i;
        for (; j > 0 && sorted_[j - 1].low > x.low; --j) {
            sorted_[j] = sorted_[j - 1];
            if (++moves > budget) {
                shuffled = true;
                break;
            }
        }
        sorted_[j] = x;
    }
    if (shuffled)
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const Swept& a, const Swept& b) { return a.low < b.low; });
}

void PhysicsWorld::Test(uint32_t s, uint32_t j) {
    if (j == s || !bounds_[s].Intersects(bounds_[j])) return;
    const Entry& a = slots_[s];
    const Entry& b = slots_[j];
    if (!a.trigger && !b.trigger) return;
    if (a.body == b.body || Ignored(a.collider, b.collider)) return;
    if (Overlap(a.shape, b.shape)) found_.push_back(PairKey(s, j));
}

void PhysicsWorld::FindPairs() {
    // Only colliders on a body look for partners: two volumes that never move cannot start touching.
    found_.clear();
    if (!riders_.empty()) {
        Sort();
        const int ax = axis_;
        for (uint32_t s : riders_) {
            const float from = bounds_[s].min[ax] - reach_, to = bounds_[s].max[ax];
            auto first = std::lower_bound(sorted_.begin(), sorted_.end(), from,
                                          [](const Swept& a, float v) { return a.low < v; });
            for (auto k = first; k != sorted_.end() && k->low <= to; ++k)
                Test(s, k->slot);
            for (uint32_t j : large_)
                Test(s, j);
        }
    }
    // Two riders find each other twice.
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
}

// ---- telling ------------------------------------------------------------------------------------

void PhysicsWorld::Dispatch() {
    // Callbacks may destroy, deactivate, re-parent or add anything; each one is checked just before it runs,
    // and nothing here holds a reference into a container they can change.
    for (size_t k = 0; k < events_.size(); ++k) {
        const Event ev = events_[k];
        if (ev.cancelled) continue;
        events_[k].progress = 1;
        TellSide(ev.a, ev.aId, ev.b, ev.bId, ev.enter, ev.enter ? k : kNoEvent);
        if (events_[k].cancelled) continue;
        events_[k].progress = 2;
        TellSide(ev.b, ev.bId, ev.a, ev.aId, ev.enter, ev.enter ? k : kNoEvent);
    }
    events_.clear();
}

void PhysicsWorld::TellSide(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, bool enter,
                            size_t event) {
    if (!Object::IsAlive(selfId) || !Object::IsAlive(otherId)) return;
    GameObject* go = self->gameObject();
    Rigidbody* rb = self->attachedRigidbody();
    GameObject* bodyGo = rb ? rb->gameObject() : nullptr;
    ObjectId bodyId = bodyGo ? bodyGo->instanceId() : ObjectId{};
    TellObject(go, self, selfId, other, otherId, enter, event);
    if (bodyGo && bodyGo != go && Object::IsAlive(bodyId))
        TellObject(bodyGo, self, selfId, other, otherId, enter, event);
}

void PhysicsWorld::TellObject(GameObject* go, Collider*, ObjectId selfId, Collider* other, ObjectId otherId,
                              bool enter, size_t event) {
    const ObjectId goId = go->instanceId();
    const size_t n = go->components().size();  // components added by a callback hear the next one
    for (size_t i = 0; i < n; ++i) {
        if (!Object::IsAlive(goId) || !Object::IsAlive(selfId) || !Object::IsAlive(otherId)) return;
        if (event != kNoEvent && events_[event].cancelled) return;
        if (!go->activeInHierarchy() || i >= go->components().size()) return;
        Component* c = go->components()[i].get();
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

// ---- queries ------------------------------------------------------------------------------------

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out,
                                int layerMask) const {
    out.clear();
    const Shape probe = Shape::Sphere(center, std::fabs(radius));
    const Bounds reach = probe.bounds();
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    for (const Entry& e : slots_) {
        if (!e.collider) continue;
        if (!(mask & (1u << (static_cast<uint32_t>(e.collider->gameObject()->layer) & 31u)))) continue;
        const Shape s = e.collider->worldShape();  // as it stands now, not as of the last step
        if (reach.Intersects(s.bounds()) && Overlap(probe, s)) out.push_back(e.collider);
    }
    return static_cast<int>(out.size());
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit* hit,
                           int layerMask) const {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance >= 0)) return false;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    float best = maxDistance;
    Collider* bestCollider = nullptr;
    Vector3 bestNormal;
    for (const Entry& e : slots_) {
        if (!e.collider) continue;
        if (!(mask & (1u << (static_cast<uint32_t>(e.collider->gameObject()->layer) & 31u)))) continue;
        float d;
        Vector3 n;
        if (bexo::Raycast(e.collider->worldShape(), origin, dir, best, d, n) && (!bestCollider || d < best)) {
            best = d;
            bestCollider = e.collider;
            bestNormal = n;
        }
    }
    if (!bestCollider) return false;
    if (hit) *hit = {bestCollider, origin + dir * best, bestNormal, best};
    return true;
}

}  // namespace bexo
