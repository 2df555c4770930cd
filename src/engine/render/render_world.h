// What one world has to draw: its live renderers, cameras, lights, render settings, world-bend controllers,
// particle systems and image effects, and its global shader values. Two worlds never share any of it.
#pragma once

#include <vector>

namespace bexo {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class StaticProps;
class Vignette;
class WorldBend;

class RenderWorld {
public:
    RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    /// Sets the global shader value with that property id (see Shader::PropertyToID); a negative id is
    /// ignored. Only the first value set for an id makes room for it.
    void SetGlobalFloat(int id, float value);
    /// The value set, or 0 for one never set (or a negative id).
    float GetGlobalFloat(int id) const;
    /// Every global back to 0.
    void ResetGlobals();

    /// The camera on an object tagged "MainCamera", else the first camera enabled; null without one.
    Camera* mainCamera() const;
    /// The first light enabled, or null.
    Light* sun() const;
    /// The first render settings enabled, or null.
    RenderSettings* activeSettings() const;
    /// The first world-bend controller enabled, or null.
    WorldBend* activeBend() const;

    // The components registered while they are enabled and their objects active in the hierarchy. Renderers,
    // prop sets and particle systems are in no particular order, the rest in the order they were enabled.
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<StaticProps*>& propSets() const { return propSets_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<RenderSettings*>& settings() const { return settings_; }
    const std::vector<WorldBend*>& bends() const { return bends_; }
    const std::vector<ParticleSystem*>& particles() const { return particles_; }
    const std::vector<Vignette*>& vignettes() const { return vignettes_; }

private:
    // Each of these keeps its own entry, from its OnEnable to its OnDisable.
    friend class MeshRenderer;
    friend class StaticProps;
    friend class Camera;
    friend class Light;
    friend class RenderSettings;
    friend class WorldBend;
    friend class ParticleSystem;
    friend class Vignette;

    std::vector<float> globals_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<StaticProps*> propSets_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<WorldBend*> bends_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Vignette*> vignettes_;
};

}  // namespace bexo
