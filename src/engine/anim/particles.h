// Particle effects: points emitted over time and in bursts from a small shape, flown by their start speed
// and gravity on scaled time, kept in a buffer of fixed capacity, with a trigger module that tells the
// system's object when particles enter and leave chosen colliders.
//
//     ps->main.startColor = Color::red();          ps->emission.bursts = {{0.0f, 30}};
//     ps->Play();                                  ps->Stop();
//
// Components on the system's object that also derive from ParticleTriggerListener hear
// OnParticleTrigger() after a step in which particles entered or left a trigger collider; they read and
// may rewrite those particles with GetTriggerParticles / SetTriggerParticles.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace bexo {

class Collider;
class Texture2D;

/// A start value drawn uniformly between two constants (equal: a constant).
struct ParticleRange {
    float min = 0.0f, max = 0.0f;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    ParticleRange operator*(float s) const { return {min * s, max * s}; }
    bool operator==(const ParticleRange&) const = default;
};

struct Particle {
    Vector3 position;  // in the system's simulation space
    Vector3 velocity;
    Color startColor = Color::white();
    float startSize = 1.0f;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    uint32_t randomSeed = 0;  // stable for the particle's life: tells particles apart
    uint32_t insideMask = 0;  // trigger colliders it is inside, one bit per collider index

    /// 0 when born, 1 when it dies.
    float age01() const { return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

/// What a renderer needs of one particle, in world space.
struct ParticleSprite {
    Vector3 position;
    Color color;
    float size = 0.0f;
};

enum class ParticleSystemSimulationSpace : uint8_t { Local, World };
enum class ParticleSystemShapeType : uint8_t {
    Sphere,      // from anywhere within `radius`, outwards in every direction
    Hemisphere,  // the same, above the system's local xz plane only
    Cone,        // from a disc of `radius`, within `angle` degrees of the system's local up
};
enum class ParticleSystemTriggerEventType : uint8_t { Enter, Exit };
enum class ParticleSystemStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };
/// How a particle's colour meets the picture behind it: laid over it by its alpha, or added to it
/// (glows: fire, flashes, sparks), scaled by its alpha.
enum class ParticleSystemBlend : uint8_t { Alpha, Additive };

/// Implemented by components that want to hear particles entering and leaving trigger colliders.
class ParticleTriggerListener {
public:
    virtual void OnParticleTrigger() = 0;

protected:
    ~ParticleTriggerListener() = default;
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;  // one cycle of emission, seconds
        bool looping = true;
        bool playOnAwake = true;  // starts on its first frame once enabled
        ParticleRange startLifetime = 5.0f;
        ParticleRange startSpeed = 5.0f;
        ParticleRange startSize = 1.0f;
        Color startColor = Color::white();
        float gravityModifier = 0.0f;  // times the physics gravity
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        bool useUnscaledTime = false;
        /// Capacity of the buffer, taken when the system wakes and at Play; emission beyond it is dropped.
        int maxParticles = 256;
    };
    struct Burst {
        float time = 0.0f;  // seconds into the cycle
        int count = 10;
        int cycleCount = 1;
        float repeatInterval = 0.01f;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.0f;
        float angle = 25.0f;  // Cone: degrees from the axis
    };
    /// Multiplies the start colour by a blend from `start` to `end` over each particle's life.
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::white();
        Color end = Color::white();
    };
    /// Multiplies the start size by a blend from `start` to `end` over each particle's life.
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f;
        float end = 1.0f;
    };
    class TriggerModule {
    public:
        static constexpr int kMaxColliders = 32;
        bool enabled = false;
        /// A particle touches a collider within startSize / 2 × radiusScale (0: its centre only).
        float radiusScale = 1.0f;

        /// Watches `c` at `index` (0 to kMaxColliders − 1); setting null stops watching that index.
        void SetCollider(int index, Collider* c);
        Collider* GetCollider(int index) const;
        int colliderCount() const { return static_cast<int>(colliders_.size()); }

    private:
        friend class ParticleSystem;
        std::vector<Ref<Collider>> colliders_;
    };

    /// How the particles are drawn: each one a square facing the camera, its size wide, in its colour.
    struct RendererModule {
        std::shared_ptr<Texture2D> texture;  // multiplies the colour; null: a soft round spot
        ParticleSystemBlend blend = ParticleSystemBlend::Alpha;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    TriggerModule trigger;
    RendererModule renderer;
    /// Seeds the system's own random source when it wakes, so effects never disturb the game's draws.
    uint32_t randomSeed = 0x5eed;

    ParticleSystem();
    ParticleSystem(const ParticleSystem& o);
    ~ParticleSystem() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Starts emitting from the beginning of a cycle (a system already playing goes on as it is).
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Removes every particle at once.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);

    /// Emitting, or a finished cycle of a non-looping system whose particles are still alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Seconds into the current cycle.
    float time() const { return time_; }
    /// Particles refused since the system woke because the buffer was full.
    int droppedCount() const { return dropped_; }

    std::span<const Particle> particles() const { return particles_; }
    /// Copies up to `size` particles into `out`; returns how many.
    int GetParticles(Particle* out, int size) const;
    /// Replaces the first `size` particles (colour, size, lifetime, position...) with `in`.
    void SetParticles(const Particle* in, int size);

    /// The particles that entered or left a collider in the last step; valid until the next step.
    std::span<const Particle> TriggerParticles(ParticleSystemTriggerEventType type) const;
    /// Copies them into `out` (reserve it once; this never shrinks its capacity); returns how many.
    int GetTriggerParticles(ParticleSystemTriggerEventType type, std::vector<Particle>& out) const;
    /// Writes such a list back into the system, particle for particle.
    void SetTriggerParticles(ParticleSystemTriggerEventType type, const std::vector<Particle>& in);

    /// Fills `out` with up to `size` particles as a renderer draws them: world position, colour and size
    /// after the lifetime modules. Returns how many.
    int GetSprites(ParticleSprite* out, int size) const;
    Vector3 WorldPosition(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;

    /// Advances by `dt` seconds: emission, flight, death and triggers (Update calls it with the frame's
    /// time).
    void Simulate(float dt);
    /// Makes room for `main.maxParticles` and the bursts; Play does it too, a loading screen may do it
    /// first so that the first play of a pooled effect costs nothing.
    void EnsureCapacity();

private:
    void EmitOne();
    void Advance(float dt);
    void RunTriggers();
    void TellListeners();
    template <class F>
    void ForChildren(F&& f);

    std::vector<Particle> particles_;
    std::vector<int> burstFired_;  // cycles of each burst fired in the current cycle
    std::vector<Particle> enter_, exit_;
    std::vector<uint32_t> enterIndex_, exitIndex_;
    Rng rng_;
    double rateCarry_ = 0.0;
    float time_ = 0.0f;
    uint32_t nextSeed_ = 1;
    int dropped_ = 0;
    bool playing_ = false;
    bool playOnWake_ = false;  // enabled since the last frame: playOnAwake is looked at on the next
    bool emitting_ = false;
    uint32_t liveIndex_ = UINT32_MAX;
};

}  // namespace bexo
