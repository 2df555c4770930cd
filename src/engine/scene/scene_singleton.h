// The one live object of a kind that the rest of the code reaches through a static `instance`.
#pragma once

namespace bexo {

/// Gives T its static `instance` and the moves that keep it, taken as a second base:
///
///     class HUD : public Component, public SceneSingleton<HUD> {
///         void Awake() override { Claim(this); }
///         void OnDestroy() override { Release(this); }
///     };
///
/// Each class calls them from the callbacks that suit it (wake or enable, destroy), so a test can build
/// and tear down a fresh world and find no instance left from the last one.
template <class T>
class SceneSingleton {
public:
    static inline T* instance = nullptr;

protected:
    /// `self` becomes the instance, in place of any other.
    static void Claim(T* self) { instance = self; }
    /// `self` becomes the instance only when there is none; whether it is the instance now.
    static bool ClaimIfFree(T* self) {
        if (!instance) instance = self;
        return instance == self;
    }
    /// No instance any more, if `self` was it; another one stays.
    static void Release(T* self) {
        if (instance == self) instance = nullptr;
    }
};

}  // namespace bexo
