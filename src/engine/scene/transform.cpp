/*
 * Keeps each object's local placement and works out its world placement only when somebody reads
 * it. Setters store local values and mark the subtree below as out of date; a world read then
 * recomputes through the parents, so a transform that is up to date has up-to-date ancestors.
 * World setters convert to local values first and go through the local setters. The sibling order
 * lives in the parent's list or the world's root list, and edits to either go through SiblingList.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace bexo {

Transform::Transform(const Transform& o)
    : Component(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

// Versions rise only when a flag goes from clean to dirty, so three moves without a read in
// between count once.
void Transform::MarkDirty() {
    if (dirty_ && originDirty_) return;  // a wholly dirty transform's descendants are wholly dirty already
    if (!originDirty_) {
        originDirty_ = true;
        ++originVersion_;
    }
    if (!dirty_) {
        dirty_ = true;
        ++placementVersion_;
    }
    for (Transform* c : children_)
        c->MarkDirty();
}

void Transform::MarkTurned() {
    // Its own turn moves neither its position nor its scale; everything below it moves.
    if (!dirty_) {
        dirty_ = true;
        ++placementVersion_;
    }
    for (Transform* c : children_)
        c->MarkDirty();
}

// Parent at x = 10 with scale 2 and no turn, local x = 3: world x = 10 + 2 * 3 = 16.
void Transform::RecomputeWorld() const {
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    matrixStale_ = true;
    originDirty_ = false;  // made when asked for: many transforms move every frame and nobody reads it
    dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    MarkTurned();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    if (matrixStale_) {
        worldMatrix_ = Matrix4x4::TRS(worldPosition_, worldRotation_, worldScale_);
        matrixStale_ = false;
    }
    return worldMatrix_;
}

// Only an exact 0 is caught: (6, 4, 2) by (2, 0, 1) gives (3, 0, 2), while a tiny divisor still
// gives a huge result.
static Vector3 SafeDivide(Vector3 a, Vector3 b) {
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

// Undoes RecomputeWorld in reverse order: offset, turn, then scale. World x = 16 under an unturned
// parent at 10 with scale 2 gives local x = 3.
void Transform::SetPosition(Vector3 p) {
    if (parent_)
        SetLocalPosition(
            SafeDivide(parent_->rotation().inverse() * (p - parent_->position()), parent_->lossyScale()));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? (parent_->rotation().inverse() * q).normalized() : q);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    return localToWorldMatrix().MultiplyPoint(p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    return SafeDivide(rotation().inverse() * (p - position()), lossyScale());
}

void Transform::Translate(Vector3 d, Space relativeTo) {
    // Turned but not scaled, so d stays a distance in world units whatever the object's scale.
    if (relativeTo == Space::Self) d = rotation() * d;
    SetPosition(position() + d);
}

// The side of the product picks the axes: r on the right turns about its own, r on the left about
// the world's.
void Transform::Rotate(Vector3 euler, Space relativeTo) {
    Quaternion r = Quaternion::Euler(euler);
    if (relativeTo == Space::Self)
        SetLocalRotation((localRotation_ * r).normalized());
    else
        SetRotation((r * rotation()).normalized());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    if (d.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(d, worldUp));
}

// Depends on parent_, so SetParent calls it once before changing parent_ and once after.
std::vector<Transform*>& Transform::SiblingList() {
    if (!parent_) return gameObject()->world()->RootList();
    ++parent_->childrenVersion_;  // every caller changes the list or its order
    return parent_->children_;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(this)) return;  // would make a cycle
    if (p && p->gameObject()->world() != gameObject()->world()) {
        Debug::LogWarning("\"" + gameObject()->name + "\" cannot take a parent from another world");
        return;
    }
    // Read while the old parent still applies; these also feed the conversion below.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = gameObject()->activeInHierarchy();

    auto& from = SiblingList();
    from.erase(std::find(from.begin(), from.end(), this));
    parent_ = p;
    SiblingList().push_back(this);
    // With both flags clear MarkDirty cannot return early, so the whole subtree is reached.
    dirty_ = originDirty_ = false;
    MarkDirty();
    gameObject()->world()->physics().HierarchyChanged();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        SetLocalScale(p ? SafeDivide(ws, p->lossyScale()) : ws);
    }
    // Comes last because it can run component callbacks, which then see the final placement.
    gameObject()->world()->RefreshActivation(gameObject(), wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

// No backtracking: if two children are named A and only the second has a B, "A/B" gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject()->world()->roots();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal: in [A, B, C], moving A to 2 inserts into [B, C] and gives [B, C,
    // A].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size still counts this transform, so it is one too high and the clamp brings it to the
    // end.
    SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

std::string Transform::path() const {
    std::string p;
    for (const Transform* t = this; t; t = t->parent_)
        p = "/" + t->gameObject()->name + p;
    return p;
}

}  // namespace bexo
