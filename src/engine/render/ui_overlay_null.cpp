// The headless interface: laid out and worked out in full each frame, drawn nowhere.
#include "engine/render/ui_overlay.h"

namespace bexo {

namespace {
class NullUiOverlay final : public UiOverlay {
public:
    bool HidesWorld(const World& world, int width, int height) override {
        list_.Build(world, width, height);
        built_ = true;
        return list_.hidesWorld();
    }
    void Render(const World& world, int width, int height) override {
        if (!built_) list_.Build(world, width, height);
        built_ = false;
        ++stats_.frames;
        stats_.drawCalls = static_cast<uint32_t>(list_.batches().size());
        stats_.quads = static_cast<uint32_t>(list_.quadCount());
    }
    const UiDrawList& lastFrame() const override { return list_; }
    const UiOverlayStats& stats() const override { return stats_; }

private:
    UiDrawList list_;
    UiOverlayStats stats_;
    bool built_ = false;  // by HidesWorld, for this frame's Render
};
}  // namespace

std::unique_ptr<UiOverlay> CreateNullUiOverlay() {
    return std::make_unique<NullUiOverlay>();
}

}  // namespace bexo
