// The coin heap merge: one mesh made of a group's meshes.
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "engine/render/mesh.h"
#include "engine/scene/world.h"
#include "game/track/coins_merge.h"

using namespace bexo;

// The heap of a bag is one merged mesh; a group with no filter of its own is left as it is.
TEST(CoinsMergeTest, MergesTheChildrensMeshesIntoItsOwnAndHidesThem) {
    World world;
    MeshBuilder b;
    MeshHandle box = b.Box({}, {1, 1, 1}).Build("box");
    GameObject* group = world.CreateObject("Heap");
    group->SetActive(false);
    group->transform()->SetPosition({5, 1, 2});
    group->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    for (int i = 0; i < 3; ++i) {
        GameObject* c = world.CreateObject("c", group->transform());
        c->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
        c->AddComponent<MeshFilter>(box);
    }
    GameObject* bare = world.CreateObject("bare", group->transform());  // no mesh: not merged, left on
    bare->AddComponent<MeshFilter>();
    auto* own = group->AddComponent<MeshFilter>();
    auto* merge = group->AddComponent<coinsmerge>();
    // Merged while still switched off, as the loading screen does; the first wake then leaves it be.
    merge->Merge(true);
    MeshHandle loaded = own->mesh;
    group->SetActive(true);

    ASSERT_TRUE(own->mesh);
    EXPECT_EQ(own->mesh, loaded) << "the wake did not merge again";
    EXPECT_EQ(merge->mergedCount, 3);
    EXPECT_EQ(own->mesh->vertices.size(), 3 * box->vertices.size());
    EXPECT_EQ(own->mesh->triangleCount(), 3 * box->triangleCount());
    // Merged in the group's own space: the third box sits 2 along local x.
    EXPECT_NEAR(own->mesh->bounds().max().x, 2.5f, 1e-4f);
    for (Transform* c : group->transform()->children())
        EXPECT_EQ(c->gameObject()->activeSelf(), c->gameObject() == bare);
    EXPECT_EQ(group->transform()->position(), Vector3(5, 1, 2));
    EXPECT_LT(Quaternion::Angle(group->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);

    GameObject* loose = world.CreateObject("Loose");
    loose->SetActive(false);
    world.CreateObject("c", loose->transform())->AddComponent<MeshFilter>(box);
    auto* m = loose->AddComponent<coinsmerge>();
    loose->SetActive(true);
    EXPECT_EQ(m->mergedCount, 0);
    EXPECT_TRUE(loose->transform()->GetChild(0)->gameObject()->activeSelf());
}
