// The headless backend: the frame is worked out in full (so headless runs cost what windowed ones do
// on the processor, and tests can read what would be drawn) and nothing is drawn.
#include "engine/render/renderer.h"

namespace bexo {

namespace {
class NullRenderer final : public Renderer {
public:
    void Render(const World& world, int width, int height) override {
        list_.Build(world, width, height);
        ++stats_.frames;
        stats_.drawCalls = static_cast<uint32_t>(list_.batches().size());
        stats_.items = static_cast<uint32_t>(list_.items().size());
        stats_.culled = static_cast<uint32_t>(list_.culledCount());
        stats_.triangles = 0;
        for (const DrawItem& it : list_.items())
            stats_.triangles += it.mesh->triangleCount();
    }
    void Prepare(const World& world, int width, int height) override { Render(world, width, height); }
    const RenderStats& stats() const override { return stats_; }
    const DrawList& lastFrame() const override { return list_; }
    const char* name() const override { return "null"; }

private:
    DrawList list_;
    RenderStats stats_;
};
}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() {
    return std::make_unique<NullRenderer>();
}

}  // namespace bexo
