// The loader scene the window starts in: the game's name over a progress bar and its percentage, drawn
// from the first frame while the game scene "Main" is built behind it, a part per frame.
#pragma once

#include <memory>

#include "content/main_scene.h"
#include "engine/scene/scene.h"

namespace bexo {
class Slider;
class Text;
}  // namespace bexo

namespace bexo::content {

/// Builds the game scene into its target world while its own world's frames run, and shows how far it
/// has got. The first frame only shows the bar at 0; each later frame builds parts for up to
/// `frameBudgetMs` of real time (at least one part), so the bar moves while the game loads.
class LevelAutoload : public Component {
public:
    Ref<Slider> progress;
    Ref<Text> progressText;
    Ref<GameObject> splash;
    double frameBudgetMs = 12.0;

    /// The world the game scene is built into; set before the loader's first frame.
    void LoadInto(World& target);
    /// The game scene is complete.
    bool isDone() const { return build_ && build_->finished(); }

    void Start() override;
    void Update() override;

private:
    void Show(float share);
    std::unique_ptr<MainSceneBuild> build_;
    bool shownFirst_ = false;
};

/// The loader's dark backdrop; the game's start-up cover is the same, so the one runs on into the other.
inline const Color kLoaderBackdrop = Color::Hex(0x141b36);

/// Creates the loader scene in `world` and points it at `target`; returns its LevelAutoload.
LevelAutoload* BuildLoaderScene(World& world, World& target);

}  // namespace bexo::content
