// The game's own tween scheduler: single values (float, int, 2- and 3-vectors, colours) animated with
// easing on scaled time, one scheduler advancing them once per frame and standing still while the game is
// paused. A tween reads its start value once, writes every frame through its setter, and reports
// completion through its callback; a tween taken out with RemoveTween never runs its callback.
//
//     fade = SimpleTweener::AddTween([this] { return group->alpha; }, [this](float a) { group->alpha = a; },
//                                    1.0f, 0.5f)
//                .Ease(Easing::EaseInOut)
//                .OnCompleted([this] { Shown(); });
//     SimpleTweener::RemoveTween(fade);
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo::SimpleTween {

enum class Easing : int32_t {
    EaseLinear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    EaseInBack = 4,
    EaseOutBack = 5,
    EaseKick = 6,
};

/// The blend for progress t in [0, 1]. Not clamped: the back curves overshoot, and the kick returns to 0.
float CalcEase(Easing ease, float t);

using Callback = std::function<void()>;
template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(T)>;

class SimpleTweener;
class TweenRef;

/// One running animation.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    float duration = 1.0f;  // seconds, never below 0.01
    float delay = 0.0f;     // seconds still to wait before advancing
    float t = 0.0f;         // progress in [0, 1]
    Easing ease = Easing::EaseOut;
    Callback callback;         // run once on completion
    bool useRealTime = false;  // kept; every tween advances on scaled time

    bool IsComplete() const { return t >= 1.0f; }
    /// Still in the scheduler's list: neither completed nor removed.
    bool running() const { return running_; }
    float CalcEase(float progress) const { return SimpleTween::CalcEase(ease, progress); }
    /// Advances by dT seconds (the scheduler's per-frame step).
    void Update(float dT);
    virtual void SetValue(float blend) = 0;
    /// The base construction: duration max(0.01, seconds), easing EaseOut, no delay, no callback.
    void Begin(float seconds);

protected:
    Tween() = default;

private:
    friend class SimpleTweener;
    friend class TweenRef;
    virtual void ClearTarget() = 0;
    virtual void Recycle() = 0;
    void Release();
    int refs_ = 0;
    bool running_ = false;
    bool retiring_ = false;  // out of the list, cleared at the end of the scheduler's pass
};

/// A tween of one value type: writes the blend of startVal and endVal through its setter. An int tween
/// keeps its ends as floats and writes the blend truncated toward zero.
template <class V>
class TweenOf final : public Tween {
public:
    using Stored = std::conditional_t<std::is_same_v<V, int>, float, V>;
    Setter<V> setter;
    Stored startVal{}, endVal{};
    void SetValue(float b) override { setter(static_cast<V>(startVal * (1.0f - b) + endVal * b)); }

private:
    void ClearTarget() override { setter = nullptr; }
    void Recycle() override;
};

extern template class TweenOf<float>;
extern template class TweenOf<int>;
extern template class TweenOf<Vector2>;
extern template class TweenOf<Vector3>;
extern template class TweenOf<Color>;
using TweenFloat = TweenOf<float>;
using TweenInt = TweenOf<int>;
using TweenVector2 = TweenOf<Vector2>;
using TweenVector3 = TweenOf<Vector3>;
using TweenColor = TweenOf<Color>;

/// A caller's handle on a tween. It keeps naming the same tween after that tween completes or is removed
/// (then running() is false and RemoveTween does nothing), so an old handle never reaches a newer tween.
/// Configuration calls return the handle, so they chain.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(std::nullptr_t) {}
    TweenRef(const TweenRef& o) : TweenRef(o.p_) {}
    TweenRef(TweenRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    TweenRef& operator=(TweenRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TweenRef() {
        if (p_) p_->Release();
    }

    Tween* get() const { return p_; }
    Tween* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const TweenRef& o) const { return p_ == o.p_; }
    bool running() const { return p_ && p_->running(); }
    bool IsComplete() const { return p_ && p_->IsComplete(); }

    TweenRef& OnCompleted(Callback cb) {
        if (p_) p_->callback = std::move(cb);
        return *this;
    }
    TweenRef& Delay(float d) {
        if (p_) p_->delay = d;
        return *this;
    }
    TweenRef& Ease(Easing e) {
        if (p_) p_->ease = e;
        return *this;
    }
    TweenRef& UseRealTime(bool b) {
        if (p_) p_->useRealTime = b;
        return *this;
    }

private:
    friend class SimpleTweener;
    explicit TweenRef(Tween* p) : p_(p) {
        if (p_) ++p_->refs_;
    }
    Tween* p_ = nullptr;
};

namespace detail {
template <class F>
struct SetterArg : SetterArg<decltype(&F::operator())> {};
template <class C, class R, class A>
struct SetterArg<R (C::*)(A) const> {
    using type = std::decay_t<A>;
};
template <class C, class R, class A>
struct SetterArg<R (C::*)(A)> {
    using type = std::decay_t<A>;
};
template <class R, class A>
struct SetterArg<R (*)(A)> {
    using type = std::decay_t<A>;
};
template <class V>
inline constexpr bool kTweenable =
    std::is_same_v<V, float> || std::is_same_v<V, int> || std::is_same_v<V, Vector2> ||
    std::is_same_v<V, Vector3> || std::is_same_v<V, Color>;
}  // namespace detail

/// The scheduler: one object ("TweenHandler"), made by the first AddTween.
class SimpleTweener : public Component, public SceneSingleton<SimpleTweener> {
public:
    /// While false no tween advances, completes or calls back; the list keeps its tweens.
    bool canTween = true;
    /// Tweens left in the list after the last frame's update.
    int activeTweens = 0;

    SimpleTweener() {
        tweens_.reserve(64);
        retired_.reserve(64);  // tweens completing in a frame are parked here: no allocation in play
    }
    SimpleTweener(const SimpleTweener&) : SimpleTweener() {}
    ~SimpleTweener() override;

    /// Animates whatever `setter` writes from getter() (read once, now) to `end` over `duration` seconds.
    /// The setter is called with the start value at once. The getter must return the setter's value type
    /// (float, int, Vector2, Vector3 or Color); anything else does not compile.
    template <class G, class S, class E>
    static TweenRef AddTween(G&& getter, S&& setter, const E& end, float duration) {
        using V = typename detail::SetterArg<std::decay_t<S>>::type;
        static_assert(detail::kTweenable<V>, "tweens animate float, int, Vector2, Vector3 or Color");
        static_assert(std::is_same_v<std::decay_t<std::invoke_result_t<G&>>, V>,
                      "the getter must return the type the setter takes");
        Ensure();
        V start = getter();
        return Add(Setter<V>(std::forward<S>(setter)), start, static_cast<V>(end), duration);
    }
    /// Takes a running tween out without calling back. A completed tween, or none, changes nothing.
    static void RemoveTween(const TweenRef& tween);

    void TweenOn();
    void TweenOff();
    /// TweenOn after 4 s of scaled time, so the resume countdown runs with the animations still held.
    void TweenOnDelayed();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    size_t TweenCount() const;

    static constexpr float kResumeDelay = 4.0f;

private:
    static void Ensure();
    /// Made for the five tweenable types only (simple_tween.cpp).
    template <class V>
    static TweenRef Add(Setter<V> setter, V start, V end, float duration);
    TweenRef Append(Tween* tween);
    void Remove(Tween* tween);
    void Retire(Tween* tween);
    void ReleaseAll();

    std::vector<Tween*> tweens_;   // insertion order; a slot emptied during a pass is swept after it
    std::vector<Tween*> retired_;  // taken out during the pass in progress
    bool updating_ = false;
};

}  // namespace bexo::SimpleTween
