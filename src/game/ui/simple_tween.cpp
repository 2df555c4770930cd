#include "game/ui/simple_tween.h"

#include <algorithm>
#include <memory>

#include "game/core/game_manager.h"

namespace bexo::SimpleTween {

namespace {

/// Tweens of one kind, kept for reuse so that starting an animation in a run allocates nothing once the
/// game has warmed up. They live as long as the program, so a handle can never outlive its tween.
template <class T>
struct Pool {
    std::vector<std::unique_ptr<T>> all;
    std::vector<T*> free;
    Pool() {
        all.reserve(64);
        free.reserve(64);
    }
    T* Take() {
        if (free.empty()) {
            all.push_back(std::make_unique<T>());
            return all.back().get();
        }
        T* t = free.back();
        free.pop_back();
        return t;
    }
};

template <class T>
Pool<T>& PoolOf() {
    static Pool<T> pool;
    return pool;
}

// Progress this close to the end counts as the end, so float steps of a frame never cost one more frame.
constexpr double kEndTolerance = 1e-5;
// Likewise a delay left with a float's rounding of a frame is over.
constexpr float kDelayTolerance = 1e-5f;

}  // namespace

float CalcEase(Easing ease, float t) {
    switch (ease) {
        case Easing::EaseLinear:
            return t;
        case Easing::EaseIn:
            return t * t * t;
        case Easing::EaseOut: {
            const float r = 1.0f - t;
            return 1.0f - r * r * r;
        }
        case Easing::EaseInOut:
            return 3.0f * t * t - 2.0f * t * t * t;
        case Easing::EaseInBack:
            return t * t * (2.7f * t - 1.7f);
        case Easing::EaseOutBack: {
            const float u = t - 1.0f;
            return 1.0f + u * u * (2.7f * u + 1.7f);
        }
        case Easing::EaseKick: {
            if (t < 0.3f) {
                const float r = 1.0f - t / 0.3f;
                return 1.0f - r * r * r;
            }
            const float v = (t - 0.3f) / 0.7f;
            return 1.0f - (3.0f * v * v - 2.0f * v * v * v);
        }
    }
    return t;
}

// ---- Tween ---------------------------------------------------------------------------------------------

void Tween::Begin(float seconds) {
    duration = std::max(0.01f, seconds);
    delay = 0.0f;
    t = 0.0f;
    ease = Easing::EaseOut;
    callback = nullptr;
    useRealTime = false;
}

void Tween::Update(float dT) {
    if (delay > kDelayTolerance) {
        delay -= dT;
        return;
    }
    double next = static_cast<double>(t) + static_cast<double>(dT) / static_cast<double>(duration);
    if (next >= 1.0 - kEndTolerance) next = 1.0;
    t = static_cast<float>(std::clamp(next, 0.0, 1.0));
    SetValue(CalcEase(t));
}

void Tween::Release() {
    if (--refs_ == 0 && !running_ && !retiring_) Recycle();
}

template <class V>
void TweenOf<V>::Recycle() {
    PoolOf<TweenOf<V>>().free.push_back(this);
}

template class TweenOf<float>;
template class TweenOf<int>;
template class TweenOf<Vector2>;
template class TweenOf<Vector3>;
template class TweenOf<Color>;

// ---- the scheduler -------------------------------------------------------------------------------------

SimpleTweener::~SimpleTweener() {
    ReleaseAll();
    Release(this);
}

void SimpleTweener::Ensure() {
    if (instance) return;
    World* world = World::current();
    GameObject* go = world->CreateObject("TweenHandler");
    instance = go->AddComponent<SimpleTweener>();
}

// The start value is written at once, so the target shows it from the moment the tween exists.
template <class V>
TweenRef SimpleTweener::Add(Setter<V> setter, V start, V end, float duration) {
    using Stored = typename TweenOf<V>::Stored;
    TweenOf<V>* tw = PoolOf<TweenOf<V>>().Take();
    tw->Begin(duration);
    tw->setter = std::move(setter);
    tw->startVal = static_cast<Stored>(start);
    tw->endVal = static_cast<Stored>(end);
    tw->setter(start);
    return instance->Append(tw);
}

template TweenRef SimpleTweener::Add(Setter<float>, float, float, float);
template TweenRef SimpleTweener::Add(Setter<int>, int, int, float);
template TweenRef SimpleTweener::Add(Setter<Vector2>, Vector2, Vector2, float);
template TweenRef SimpleTweener::Add(Setter<Vector3>, Vector3, Vector3, float);
template TweenRef SimpleTweener::Add(Setter<Color>, Color, Color, float);

TweenRef SimpleTweener::Append(Tween* tween) {
    TweenRef ref(tween);  // held while the setter runs, so the tween cannot be recycled under it
    tween->running_ = true;
    tweens_.push_back(tween);
    return ref;
}

void SimpleTweener::RemoveTween(const TweenRef& tween) {
    if (!instance || !tween.running()) return;
    instance->Remove(tween.get());
}

void SimpleTweener::Remove(Tween* tween) {
    auto it = std::find(tweens_.begin(), tweens_.end(), tween);
    if (it == tweens_.end()) return;
    if (updating_)
        *it = nullptr;
    else
        tweens_.erase(it);
    Retire(tween);
}

void SimpleTweener::Retire(Tween* tween) {
    tween->running_ = false;
    if (updating_) {
        // Its setter or callback may be what is running now: it is cleared once the pass is over.
        tween->retiring_ = true;
        retired_.push_back(tween);
        return;
    }
    tween->ClearTarget();
    tween->callback = nullptr;
    if (tween->refs_ == 0) tween->Recycle();
}

void SimpleTweener::ReleaseAll() {
    updating_ = false;
    for (Tween* tw : retired_) {
        tw->retiring_ = false;
        Retire(tw);
    }
    retired_.clear();
    std::vector<Tween*> left;
    left.swap(tweens_);
    for (Tween* tw : left)
        if (tw) Retire(tw);
    activeTweens = 0;
}

void SimpleTweener::Update() {
    const float dT = Time::deltaTime();
    updating_ = true;
    // The length is read on every step: a tween added by a callback is advanced in this same pass.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* tw = tweens_[i];
        if (!tw) continue;
        if (canTween) tw->Update(dT);
        if (tweens_[i] != tw || !tw->IsComplete()) continue;  // removed by its own setter, or not done
        tweens_[i] = nullptr;
        Callback done = std::move(tw->callback);
        Retire(tw);
        if (done) done();
    }
    updating_ = false;
    std::erase(tweens_, nullptr);
    for (Tween* tw : retired_) {
        tw->retiring_ = false;
        Retire(tw);
    }
    retired_.clear();
    activeTweens = static_cast<int>(tweens_.size());
}

size_t SimpleTweener::TweenCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](Tween* t) { return t; }));
}

void SimpleTweener::TweenOn() {
    canTween = true;
}

void SimpleTweener::TweenOff() {
    // A resume still counting down must not wake the tweens in the middle of this pause.
    CancelInvoke(&SimpleTweener::TweenOn);
    canTween = false;
}

void SimpleTweener::TweenOnDelayed() {
    Invoke(&SimpleTweener::TweenOn, kResumeDelay);
}

void SimpleTweener::Awake() {
    ClaimIfFree(this);
}

void SimpleTweener::OnEnable() {
    GameManager::OnGameMenus += {this, &SimpleTweener::TweenOn};
    GameManager::OnGamePlaying += {this, &SimpleTweener::TweenOn};
    GameManager::OnGameOut += {this, &SimpleTweener::TweenOn};
    GameManager::OnGamePaused += {this, &SimpleTweener::TweenOff};
    GameManager::OnGameResumed += {this, &SimpleTweener::TweenOnDelayed};
}

void SimpleTweener::OnDisable() {
    GameManager::OnGameMenus -= {this, &SimpleTweener::TweenOn};
    GameManager::OnGamePlaying -= {this, &SimpleTweener::TweenOn};
    GameManager::OnGameOut -= {this, &SimpleTweener::TweenOn};
    GameManager::OnGamePaused -= {this, &SimpleTweener::TweenOff};
    GameManager::OnGameResumed -= {this, &SimpleTweener::TweenOnDelayed};
}

void SimpleTweener::OnDestroy() {
    ReleaseAll();
    Release(this);
}

}  // namespace bexo::SimpleTween
