// The speed lines in front of the camera.
#include <memory>

#include "content/look/look.h"
#include "content/look/look_assets.h"
#include "engine/scene/world.h"

namespace bexo::look {

namespace {
// A thin strip along +z, wide at its near end and fading toward its far end, lying in the xz plane.
MeshHandle StreakMesh() {
    static MeshHandle mesh = [] {
        MeshBuilder b;
        const float nearHalf = 0.006f, farHalf = 0.002f;
        b.Quad({-nearHalf, 0, 0}, {-farHalf, 0, kAirStreakLength}, {farHalf, 0, kAirStreakLength},
               {nearHalf, 0, 0});
        MeshHandle m = b.Build("AirStreak");
        for (Vertex& v : m->vertices)
            v.color =
                PackColor(Color(1.0f, 1.0f, 1.0f, v.position.z > 0.5f * kAirStreakLength ? 0.2f : 0.85f));
        return m;
    }();
    return mesh;
}

MaterialHandle StreakMaterial() {
    static MaterialHandle mat = [] {
        auto m = std::make_shared<Material>("AirStreak");
        m->renderMode = RenderMode::Transparent;
        m->doubleSided = true;
        m->SetColor(ShaderId::Color, Color(0.85f, 0.92f, 1.0f, 0.8f));
        // Light of its own, so the streaks read as rushing air whichever way the sun falls.
        m->SetColor(ShaderId::EmissionColor, Color(0.7f, 0.75f, 0.8f));
        return m;
    }();
    return mat;
}
}  // namespace

GameObject* BuildAirStreak(Transform* camera, int streaks) {
    World* w = camera ? camera->gameObject()->world() : World::current();
    GameObject* root = w->CreateObject("AirStreak", camera);
    for (int i = 0; i < streaks; ++i)
        detail::AddPart(root->transform(), "Streak", StreakMesh(), StreakMaterial(), Vector3::zero());
    root->SetActive(false);
    return root;
}

}  // namespace bexo::look
