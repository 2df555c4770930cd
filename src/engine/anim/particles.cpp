/*
 * Simulates particles step by step: Simulate first ages and moves the living ones, then emits from
 * bursts and rate, and last tests them against the trigger colliders and tells listeners on the
 * same object. Storage is reserved up to maxParticles, and emission beyond it is dropped and
 * counted. While enabled, a system stands in the render world's list, and GetSprites hands out its
 * particles with world position, colour and size. Play, Stop and Clear can pass down to the
 * systems below.
 */
#include "engine/anim/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/render_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

namespace bexo {

namespace {

// A burst this close to its time, or a particle this close to being due, comes out now: frame steps
// are floats, and their rounding must never cost a frame.
constexpr double kTimeSlack = 1e-6;
constexpr double kCountSlack = 1e-4;

// Accepts bounds in either order. Equal bounds return at once without drawing from the generator,
// so making a fixed value a range shifts the later random numbers.
float Draw(Rng& rng, const ParticleRange& r) {
    return r.min == r.max ? r.min : rng.Range(Mathf::Min(r.min, r.max), Mathf::Max(r.min, r.max));
}

// Even over the sphere: z is uniform and the ring at that height has radius s, so z = 0.6 gives s
// = 0.8. The Max keeps rounding from putting a negative number under the root.
Vector3 RandomDirection(Rng& rng) {
    const float z = rng.Range(-1.0f, 1.0f);
    const float phi = rng.Range(0.0f, 2.0f * Mathf::PI);
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {s * std::cos(phi), s * std::sin(phi), z};
}

}  // namespace

// ---- trigger module -----------------------------------------------------------------------------

void ParticleSystem::TriggerModule::SetCollider(int index, Collider* c) {
    if (index < 0 || index >= kMaxColliders) return;
    if (static_cast<size_t>(index) >= colliders_.size()) {
        // Clearing a slot past the end needs no growth; setting one fills the gap before it with
        // empty slots, which RunTriggers skips.
        if (!c) return;
        colliders_.resize(static_cast<size_t>(index) + 1);
    }
    colliders_[static_cast<size_t>(index)] = c;
}

Collider* ParticleSystem::TriggerModule::GetCollider(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= colliders_.size()) return nullptr;
    return colliders_[static_cast<size_t>(index)].get();
}

// ---- lifecycle ----------------------------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;

// A copy takes the modules, not the particles in flight: it starts as a fresh system would.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      main(o.main),
      emission(o.emission),
      shape(o.shape),
      colorOverLifetime(o.colorOverLifetime),
      sizeOverLifetime(o.sizeOverLifetime),
      trigger(o.trigger),
      renderer(o.renderer),
      randomSeed(o.randomSeed) {}

// A system still listed takes itself out, so the render world keeps no pointer to a destroyed one.
ParticleSystem::~ParticleSystem() {
    if (liveIndex_ != UINT32_MAX) OnDisable();
}

void ParticleSystem::Awake() {
    // Systems with the same seed and settings draw the same sequence.
    rng_.Seed(randomSeed);
    EnsureCapacity();
}

void ParticleSystem::OnEnable() {
    auto& list = gameObject()->world()->render().particles_;
    liveIndex_ = static_cast<uint32_t>(list.size());
    list.push_back(this);
    // Looked at on the system's next frame, not here: a system set up just after it was added
    // (playOnAwake turned off, a burst of its own) must not already have started with the defaults.
    playOnWake_ = true;
}

// Fills the gap with the last entry and corrects that system's index: removing A from [A, B, C]
// leaves [C, B]. List order is therefore not stable. The own index is cleared last, because when
// this system is the last entry the swap writes it once more.
void ParticleSystem::OnDisable() {
    auto& list = gameObject()->world()->render().particles_;
    if (liveIndex_ < list.size() && list[liveIndex_] == this) {
        list[liveIndex_] = list.back();
        list[liveIndex_]->liveIndex_ = liveIndex_;
        list.pop_back();
    }
    liveIndex_ = UINT32_MAX;
}

// Reserves ahead so that emitting and reporting need not allocate in the middle of a frame; it
// only grows. A changed number of bursts restarts their counters, which must match the burst list
// by index.
void ParticleSystem::EnsureCapacity() {
    const size_t cap = static_cast<size_t>(std::max(0, main.maxParticles));
    if (particles_.capacity() < cap) {
        particles_.reserve(cap);
        enter_.reserve(cap);
        exit_.reserve(cap);
        enterIndex_.reserve(cap);
        exitIndex_.reserve(cap);
    }
    if (burstFired_.size() != emission.bursts.size()) burstFired_.assign(emission.bursts.size(), 0);
}

// Looks through objects without a system but stops at the first one on each branch, so f has to
// carry the call further down itself.
template <class F>
void ParticleSystem::ForChildren(F&& f) {
    // The nearest systems below this one; each of them passes the call on to its own.
    auto visit = [&f](auto& self, const Transform* t) -> void {
        for (Transform* child : t->children()) {
            if (auto* ps = child->gameObject()->GetComponent<ParticleSystem>())
                f(ps);
            else
                self(self, child);
        }
    };
    visit(visit, transform());
}

// ---- control ------------------------------------------------------------------------------------

void ParticleSystem::Play(bool withChildren) {
    // An explicit Play or Stop before the first frame overrules playOnAwake.
    playOnWake_ = false;
    // Playing a system that still emits does not restart its cycle. After the end or a Stop it
    // begins at zero, and particles still in flight are kept.
    if (!emitting_) {
        EnsureCapacity();
        time_ = 0.0f;
        rateCarry_ = 0.0;
        burstFired_.assign(emission.bursts.size(), 0);
    }
    playing_ = true;
    emitting_ = true;
    if (withChildren) ForChildren([](ParticleSystem* ps) { ps->Play(true); });
}

// By default the particles live out their time, because Simulate advances them whether or not the
// system emits; playing_ is false at once all the same.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    playOnWake_ = false;
    emitting_ = false;
    playing_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear(false);
    if (withChildren) ForChildren([behavior](ParticleSystem* ps) { ps->Stop(true, behavior); });
}

// The trigger reports go too, as their indices point into the emptied list.
void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    enter_.clear();
    exit_.clear();
    enterIndex_.clear();
    exitIndex_.clear();
    if (withChildren) ForChildren([](ParticleSystem* ps) { ps->Clear(true); });
}

// Works on a stopped system as well, and a count of zero or less emits nothing.
void ParticleSystem::Emit(int count) {
    EnsureCapacity();
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::EmitOne() {
    const size_t cap = static_cast<size_t>(std::max(0, main.maxParticles));
    // The capacity check keeps push_back from reallocating.
    if (particles_.size() >= cap || particles_.size() >= particles_.capacity()) {
        ++dropped_;
        return;
    }
    Vector3 pos, dir = Vector3::up();
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere:
                dir = RandomDirection(rng_);
                // Folding the lower half upward keeps the directions evenly spread.
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dir.y = std::fabs(dir.y);
                // A uniform factor on the radius packs the particles more densely near the centre.
                pos = dir * (shape.radius * rng_.value());
                break;
            case ParticleSystemShapeType::Cone: {
                const float theta = rng_.Range(0.0f, 2.0f * Mathf::PI);
                // The area inside a radius grows with its square: a draw of 0.25 gives half the
                // radius, which encloses a quarter of the disc.
                const float along = std::sqrt(rng_.value());  // even over the disc
                const float r = shape.radius * along;
                pos = {r * std::cos(theta), 0.0f, r * std::sin(theta)};
                // Particles from the rim lean out the most, as from the mouth of a nozzle.
                const float tilt = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * along;
                // With an angle of 30, a particle at half the radius leans 15 degrees and one at
                // the rim 30.
                dir = {std::sin(tilt) * std::cos(theta), std::cos(tilt), std::sin(tilt) * std::sin(theta)};
                break;
            }
        }
    }
    Particle p;
    const float speed = Draw(rng_, main.startSpeed);
    // World particles stay behind when the system moves; local ones are stored in its own space
    // and move with it.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.startColor = main.startColor;
    p.startSize = Draw(rng_, main.startSize);
    p.startLifetime = Mathf::Max(0.0f, Draw(rng_, main.startLifetime));
    p.remainingLifetime = p.startLifetime;
    // Serves as the particle's identity when SetTriggerParticles writes copies back.
    p.randomSeed = nextSeed_++;
    particles_.push_back(p);
}

// ---- simulation ---------------------------------------------------------------------------------

void ParticleSystem::Update() {
    if (playOnWake_) {
        playOnWake_ = false;
        // Called without children, since a child system makes this check for itself.
        if (main.playOnAwake) Play(false);
    }
    const float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (dt > 0.0f) Simulate(dt);
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0.0f)) return;
    // Runs before emission, so a new particle is first shown where it was emitted and with its
    // full lifetime.
    Advance(dt);

    if (emitting_) {
        // The lower bound keeps a zero duration from giving a cycle without length.
        const double duration = std::max(0.01f, main.duration);
        double t = static_cast<double>(time_) + dt;
        if (burstFired_.size() != emission.bursts.size()) burstFired_.assign(emission.bursts.size(), 0);
        auto fireBursts = [&](double upTo) {
            if (!emission.enabled) return;
            for (size_t b = 0; b < emission.bursts.size(); ++b) {
                const Burst& burst = emission.bursts[b];
                // The loop catches up after a long step: a burst at 0.1 s, repeated every 0.5 s
                // for 3 cycles, has fired twice once the time reaches 0.7. A cycleCount of 0 still
                // fires once.
                while (burstFired_[b] < std::max(1, burst.cycleCount) &&
                       burst.time + burstFired_[b] * std::max(0.0001f, burst.repeatInterval) <=
                           upTo + kTimeSlack) {
                    ++burstFired_[b];
                    Emit(burst.count);
                }
            }
        };
        // Capped at the duration, so a burst set later than the cycle's end does not fire.
        fireBursts(std::min(t, duration));
        if (emission.enabled && emission.rateOverTime > 0.0f) {
            // Only the part of the step inside the cycle emits when the cycle is the last one.
            const double span = main.looping ? dt : std::max(0.0, std::min(t, duration) - time_);
            // The fraction waits for the next step: 30 per second over 0.05 s gives 1.5, so 1
            // comes out and 0.5 is kept, and the next step reaches 2.
            rateCarry_ += emission.rateOverTime * span;
            // A carry of 0.99995 counts as one particle, and the small debt stays in the carry.
            const int n = static_cast<int>(std::floor(rateCarry_ + kCountSlack));
            rateCarry_ -= n;
            Emit(n);
        }
        if (t >= duration - kTimeSlack) {
            if (main.looping) {
                // The rest of the step belongs to the next cycle: with a duration of 1, going from
                // 0.98 by 0.05 leaves 0.03. The counters are cleared first so that a burst at time
                // 0 fires in this same step.
                t = std::max(0.0, t - duration);
                std::fill(burstFired_.begin(), burstFired_.end(), 0);
                fireBursts(t);
            } else {
                t = duration;
                emitting_ = false;
            }
        }
        time_ = static_cast<float>(t);
    }
    // A system that ran to its end counts as playing until its last particle is gone.
    if (!emitting_ && particles_.empty()) playing_ = false;

    // Comes after emission, so a particle emitted inside a collider is reported in the same step.
    RunTriggers();
}

void ParticleSystem::Advance(float dt) {
    Vector3 g = Physics::gravity() * main.gravityModifier;
    // Turned into the system's own space, so that gravity still pulls down in the world when the
    // system is rotated.
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && g.sqrMagnitude() > 0.0f)
        g = transform()->InverseTransformDirection(g);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.0f) {
            // The last particle takes the dead one's place and i stays put, so the moved one is
            // aged in this step too. Indices into particles_ are therefore good only until the
            // next Advance.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so the step already moves with the new speed.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

// Reports cover one step only and are emptied even when the module is off.
void ParticleSystem::RunTriggers() {
    enter_.clear();
    exit_.clear();
    enterIndex_.clear();
    exitIndex_.clear();
    if (!trigger.enabled || trigger.colliders_.empty()) return;

    Shape shapes[TriggerModule::kMaxColliders];
    Bounds reach[TriggerModule::kMaxColliders];
    // One bit per collider, so kMaxColliders must not exceed 32.
    uint32_t watched = 0;
    const size_t n = trigger.colliders_.size();
    for (size_t c = 0; c < n; ++c) {
        Collider* col = trigger.colliders_[c].get();
        if (!col || !col->isActiveAndEnabled()) continue;
        // World shapes and their boxes are worked out once per step, not per particle; the box
        // test below spares most of the work for distant colliders.
        shapes[c] = col->worldShape();
        reach[c] = shapes[c].bounds();
        watched |= 1u << c;
    }
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        const Vector3 at = local ? transform()->TransformPoint(p.position) : p.position;
        // Uses the start size, not the size over lifetime: a start size of 0.4 with radiusScale 1
        // probes with radius 0.2.
        const float r = Mathf::Max(0.0f, p.startSize * 0.5f * trigger.radiusScale);
        const Shape probe = Shape::Sphere(at, r);
        const Bounds pb = probe.bounds();
        uint32_t inside = 0;
        for (size_t c = 0; c < n; ++c)
            if ((watched >> c & 1u) && reach[c].Intersects(pb) && Overlap(probe, shapes[c]))
                inside |= 1u << c;
        // Enter means from no collider to at least one, exit the reverse. Passing straight from
        // one collider to another, mask 01 to 10, reports neither and only updates the mask.
        if (p.insideMask == 0 && inside != 0) {
            p.insideMask = inside;
            enter_.push_back(p);
            enterIndex_.push_back(static_cast<uint32_t>(i));
        } else if (p.insideMask != 0 && inside == 0) {
            p.insideMask = 0;
            exit_.push_back(p);
            exitIndex_.push_back(static_cast<uint32_t>(i));
        } else {
            p.insideMask = inside;
        }
    }
    // Told once per step and after the loop, so listeners can change particles without disturbing
    // it.
    if (!enter_.empty() || !exit_.empty()) TellListeners();
}

void ParticleSystem::TellListeners() {
    // A listener may deactivate, destroy or add anything; each one is checked just before it runs.
    GameObject* go = gameObject();
    // The id is kept because go itself may not be touched once a listener has destroyed it;
    // IsAlive is therefore tested first.
    const ObjectId goId = go->instanceId();
    // Taken once, so components appended by a listener wait for the next report.
    const size_t count = go->components().size();
    for (size_t i = 0; i < count; ++i) {
        if (!Object::IsAlive(goId) || i >= go->components().size() || !go->activeInHierarchy()) return;
        Component* c = go->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* l = dynamic_cast<ParticleTriggerListener*>(c)) l->OnParticleTrigger();
    }
}

// ---- reading and writing particles --------------------------------------------------------------

int ParticleSystem::GetParticles(Particle* out, int size) const {
    const int n = std::min(size, particleCount());
    for (int i = 0; i < n; ++i)
        out[i] = particles_[static_cast<size_t>(i)];
    return std::max(0, n);
}

// Overwrites by position and neither adds nor removes, so the copies must go back before a step
// reorders the list.
void ParticleSystem::SetParticles(const Particle* in, int size) {
    const int n = std::min(size, particleCount());
    for (int i = 0; i < n; ++i)
        particles_[static_cast<size_t>(i)] = in[i];
}

// The view lasts until the next step or Clear refills or empties the lists.
std::span<const Particle> ParticleSystem::TriggerParticles(ParticleSystemTriggerEventType type) const {
    return type == ParticleSystemTriggerEventType::Enter ? std::span<const Particle>(enter_)
                                                         : std::span<const Particle>(exit_);
}

int ParticleSystem::GetTriggerParticles(ParticleSystemTriggerEventType type,
                                        std::vector<Particle>& out) const {
    std::span<const Particle> src = TriggerParticles(type);
    out.assign(src.begin(), src.end());
    return static_cast<int>(out.size());
}

// Writes edited copies back through the indices saved with the report. A copy given a
// remainingLifetime of 0 is removed at the next Advance.
void ParticleSystem::SetTriggerParticles(ParticleSystemTriggerEventType type,
                                         const std::vector<Particle>& in) {
    const std::vector<uint32_t>& index =
        type == ParticleSystemTriggerEventType::Enter ? enterIndex_ : exitIndex_;
    const size_t n = std::min(in.size(), index.size());
    for (size_t k = 0; k < n; ++k) {
        if (index[k] >= particles_.size()) continue;
        Particle& dst = particles_[index[k]];
        if (dst.randomSeed != in[k].randomSeed) continue;  // not the particle that was reported
        // The mask stays the system's own, so an edited copy cannot cause a false enter or exit.
        const uint32_t mask = dst.insideMask;
        dst = in[k];
        dst.insideMask = mask;
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::Local
               ? transform()->TransformPoint(p.position)
               : p.position;
}

// The gradient multiplies the start colour channel by channel: an alpha of 0.5 on a start alpha of
// 0.5 gives 0.25.
Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime.enabled) {
        const Color k = Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, p.age01());
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    return c;
}

// Scales the start size: size 2 with a range from 1 to 0.5 is 1.5 when age01 is 0.5.
float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.startSize;
    return p.startSize * Mathf::Lerp(sizeOverLifetime.start, sizeOverLifetime.end, p.age01());
}

// Fills the caller's buffer with up to size sprites and returns how many were written.
int ParticleSystem::GetSprites(ParticleSprite* out, int size) const {
    const int n = std::min(size, particleCount());
    for (int i = 0; i < n; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        out[i] = {WorldPosition(p), CurrentColor(p), CurrentSize(p)};
    }
    return std::max(0, n);
}

}  // namespace bexo
