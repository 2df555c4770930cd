// Position, rotation and scale of a GameObject relative to its parent, and its place among ordered children.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace bexo {

enum class Space { World, Self };

class Transform : public Component {
public:
    /// Made with its object, never added or destroyed on its own.
    Transform() = default;
    /// Instantiate's copy: the local position, rotation and scale; no parent, no children.
    Transform(const Transform& o);

    /// Position relative to the parent, in the parent's scaled and turned space.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    /// Rotation relative to the parent.
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    /// Scale relative to the parent.
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    /// localRotation as Euler angles in degrees.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    /// Position in the world.
    Vector3 position() const {
        UpdateWorld();
        return worldPosition_;
    }
    /// Moves it to a world position; under a parent scaled to 0 on an axis, that axis of the local
    /// position becomes 0.
    void SetPosition(Vector3 p);
    /// Rotation in the world.
    Quaternion rotation() const {
        UpdateWorld();
        return worldRotation_;
    }
    void SetRotation(Quaternion q);
    /// rotation as Euler angles in degrees.
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    /// The scales of it and its ancestors multiplied axis by axis (exact only without skew).
    Vector3 lossyScale() const {
        UpdateWorld();
        return worldScale_;
    }
    /// Its local +z, +x and +y axes in the world.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    /// Local to world space; kept until it or an ancestor moves.
    const Matrix4x4& localToWorldMatrix() const;
    /// Goes up when its place in the world may have changed since it was last read: it or an ancestor
    /// moved, turned, scaled or changed parent. The same number means the same position, rotation and
    /// scale as the last read.
    uint64_t placementVersion() const { return placementVersion_; }
    /// As placementVersion, for its world position and scale alone: its own turning leaves it as it is.
    uint64_t originVersion() const { return originVersion_; }

    /// A point from local to world space.
    Vector3 TransformPoint(Vector3 p) const;
    /// A point from world to local space; an axis scaled to 0 gives 0.
    Vector3 InverseTransformPoint(Vector3 p) const;
    /// A direction from local to world space, turned but not scaled.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    /// A direction from world to local space, turned but not scaled.
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    /// Moves it by d, along its own axes (Space::Self) or the world's.
    void Translate(Vector3 d, Space relativeTo = Space::Self);
    /// Turns it by Euler angles in degrees, about its own axes (Space::Self) or the world's.
    void Rotate(Vector3 euler, Space relativeTo = Space::Self);
    /// Turns its forward toward a world point, with its up as near worldUp as can be; a target at its
    /// own position leaves it as it is.
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    /// Null at a root.
    Transform* parent() const { return parent_; }
    /// Moves this object under p (null: to the root), last among p's children. With worldPositionStays
    /// the world position, rotation and scale are kept; otherwise the local values are. Activation
    /// follows the new parent. Nothing happens for its own parent, itself, one of its descendants (a
    /// cycle) or a transform of another world (a warning is logged).
    void SetParent(Transform* p, bool worldPositionStays = true);
    /// The top of its hierarchy; itself at a root.
    Transform* root();
    /// Whether p is this transform or one of its ancestors.
    bool IsChildOf(const Transform* p) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// The child at index i in order, or null for an index out of 0..childCount()-1.
    Transform* GetChild(int i) const {
        return i >= 0 && static_cast<size_t>(i) < children_.size() ? children_[static_cast<size_t>(i)]
                                                                   : nullptr;
    }
    /// Its children in order.
    const std::vector<Transform*>& children() const { return children_; }
    /// Goes up whenever a child joins or leaves it, or its children change order: the same number means
    /// the same children in the same order as when it was last read.
    uint64_t childrenVersion() const { return childrenVersion_; }
    /// A child by name, or a descendant by a path of names separated by '/'; inactive ones included. The
    /// first child of each name counts. Null if there is none, or for an empty path.
    Transform* Find(std::string_view path) const;
    /// Room for n children, for containers that objects keep coming back to (pools, parked blocks).
    void ReserveChildren(size_t n) { children_.reserve(n); }
    /// Its place among its parent's children, or among the world's roots.
    int GetSiblingIndex() const;
    /// Moves it to place `index` among its siblings; an index out of range is clamped to the first or
    /// last place.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Path of names from the root, e.g. "/GvrMainX/Head/Main Camera".
    std::string path() const;

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void MarkTurned();
    // Brings the world position, rotation and scale up to date; only a dirty transform has work to do.
    void UpdateWorld() const {
        if (dirty_) RecomputeWorld();
    }
    void RecomputeWorld() const;
    std::vector<Transform*>& SiblingList();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t childrenVersion_ = 0;

    mutable bool dirty_ = true;
    mutable bool originDirty_ = true;  // its world position or scale is among what is out of date
    uint64_t placementVersion_ = 0;
    uint64_t originVersion_ = 0;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();
    mutable Matrix4x4 worldMatrix_;
    mutable bool matrixStale_ = true;
};

}  // namespace bexo
