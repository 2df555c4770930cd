// Builds the game scene "Main": the session, the road and its sections, the hero, the camera rig, the
// pools and the interface, all from code and data.
#pragma once

#include <memory>

#include "engine/scene/world.h"

namespace bexo::content {

/// Number of ordinary sections; every section number the game uses lies below it.
constexpr int kSectionCount = 66;

/// Creates every object of the game scene in `world`. Components wake as they are added.
void BuildMainScene(World& world);

/// The same scene built a few parts at a time, so that a loader can draw frames between the parts; the
/// finished scene is the one BuildMainScene makes.
class MainSceneBuild {
public:
    static constexpr int kSteps = 9;
    explicit MainSceneBuild(World& world);
    ~MainSceneBuild();
    MainSceneBuild(const MainSceneBuild&) = delete;
    MainSceneBuild& operator=(const MainSceneBuild&) = delete;
    /// Builds the next part; true while parts remain.
    bool Step();
    bool finished() const { return done_ >= kSteps; }
    /// The share of the parts built, 0..1.
    float progress() const { return static_cast<float>(done_) / kSteps; }

private:
    struct Parts;
    World& w_;
    std::unique_ptr<Parts> parts_;
    int done_ = 0;
};

}  // namespace bexo::content
