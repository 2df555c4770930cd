// Position, rotation and scale of a GameObject relative to its parent, and its place among ordered children.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace bexo {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& o);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    const Matrix4x4& localToWorldMatrix() const;

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    void Translate(Vector3 d, Space relativeTo = Space::Self);
    void Rotate(Vector3 euler, Space relativeTo = Space::Self);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    /// Moves this object under p (null: to the root). With worldPositionStays the world position, rotation
    /// and scale are kept; otherwise the local values are.
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform* p) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    /// A child by name, or a descendant by a path of names separated by '/'; inactive ones included.
    Transform* Find(std::string_view path) const;
    /// Room for n children, for containers that objects keep coming back to (pools, parked blocks).
    void ReserveChildren(size_t n) { children_.reserve(n); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Path of names from the root, e.g. "/GvrMainX/Head/Main Camera".
    std::string path() const;

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void UpdateWorld() const;
    std::vector<Transform*>& SiblingList();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();
    mutable Matrix4x4 worldMatrix_;
};

}  // namespace bexo
