// What a frame draws, worked out by the null renderer: which renderers, in what order and batches,
// through which camera, and under which fog, sun and bend. No graphics context is needed.
#include <gtest/gtest.h>

#include <vector>

#include "app/alloc_counter.h"
#include "content/look/look.h"
#include "engine/anim/particles.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"

using namespace bexo;

namespace {

// Fills a fresh world per test, renders it at 1280 by 720 and compares the resulting items,
// batches, view and environment with values worked out by hand. Boxes are told apart by their
// world z: Depths returns these in draw order, so one expected vector checks both what was drawn
// and in which sequence. Draw hands out a reference to the renderer's own last frame, so what a
// test needs from it is read before the next Draw. Static lookups such as Camera::main and the
// shader globals answer for the current world, which is the fixture's until a test builds another.
struct DrawListTest : ::testing::Test {
    World world;
    std::unique_ptr<Renderer> renderer = CreateNullRenderer();
    MeshHandle cube = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}).Build("cube");
    MaterialHandle plain = std::make_shared<Material>("plain");
    Camera* camera = nullptr;

    void SetUp() override {
        // Globals are set through static calls that name no world, so they are cleared before and
        // after each test; a curve left behind would bend the view of whatever is drawn next.
        Shader::ResetGlobals();
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        camera->farClipPlane = 100.0f;
    }
    void TearDown() override { Shader::ResetGlobals(); }

    // The position is local to the parent, so it equals the world position just when there is no
    // parent or the parent sits unturned at the origin. Without a material the box shares the
    // fixture's plain one, and boxes share one cube mesh, which lets them batch.
    GameObject* Box(const char* name, Vector3 at, MaterialHandle m = nullptr, Transform* parent = nullptr) {
        GameObject* go = world.CreateObject(name, parent);
        go->transform()->SetLocalPosition(at);
        go->AddComponent<MeshFilter>(cube);
        go->AddComponent<MeshRenderer>(m ? m : plain);
        return go;
    }
    const DrawList& Draw() {
        renderer->Render(world, 1280, 720);
        return renderer->lastFrame();
    }
    // Keeps the list's order rather than sorting, so the expected vectors in the tests also pin
    // the draw order. The flag picks the opaque or the transparent part of the frame.
    static std::vector<float> Depths(const DrawList& d, bool transparent) {
        std::vector<float> out;
        for (const DrawItem& it : d.items())
            if (it.transparent == transparent) out.push_back(it.model[11]);  // world z
        return out;
    }
};

}  // namespace

TEST_F(DrawListTest, OnlyActiveEnabledRenderersWithAMeshAreDrawn) {
    Box("shown", {0, 0, 10});
    GameObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    Box("under an inactive parent", {0, 0, 11}, nullptr, parent->transform());
    GameObject* disabled = Box("renderer off", {0, 0, 12});
    disabled->GetComponent<MeshRenderer>()->SetEnabled(false);
    GameObject* noFilter = world.CreateObject("no filter");
    noFilter->AddComponent<MeshRenderer>(plain);
    GameObject* empty = Box("empty mesh", {0, 0, 13});
    empty->GetComponent<MeshFilter>()->mesh = std::make_shared<Mesh>("nothing");
    GameObject* doomed = Box("destroyed", {0, 0, 14});
    world.Destroy(doomed);
    // The step runs between Destroy and the draw, so the test holds for objects whose destruction
    // has had a frame to complete; it says nothing of a draw straight after Destroy.
    world.Step(1.0 / 60);

    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10}));

    parent->SetActive(true);
    disabled->GetComponent<MeshRenderer>()->SetEnabled(true);
    // Switching the parent and the renderer back on brings back 11 and 12. Depth 13 stays away
    // because its mesh is still empty, and 14 because that object was destroyed.
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10, 11, 12}));

    GameObject* copy = world.Instantiate(world.Find("shown"));
    // Moved to an unused depth, since a copy left at 10 could not be told from its source in the
    // list.
    copy->transform()->SetLocalPosition({0, 0, 15});
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10, 11, 12, 15}));
    world.Destroy(copy);
    world.Step(1.0 / 60);
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10, 11, 12}));
}

// Props draw where a child placed like them would, follow their object's moves, activation and the
// component's own switch, and are left out of view like renderers.
TEST_F(DrawListTest, PropsDrawAsChildObjectsPlacedLikeThemWould) {
    GameObject* set = world.CreateObject("Set");
    set->transform()->SetLocalPosition({1, 0, 20});
    set->transform()->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    auto* props = set->AddComponent<StaticProps>();
    // Position, scale and turn in degrees match those given to the child object below, so the two
    // should end up with the same world matrix.
    props->Add("turned", cube, plain, {2, 0.5f, 3}, {1, 2, 1}, 45);
    // With the set at z 20 and turned by 30 degrees, the world z is 20 - 40 * cos 30, about -14.6,
    // while the camera looks along +z from the origin.
    props->Add("behind", cube, plain, {0, 0, -40});  // behind the camera
    props->Add("none", nullptr, plain, {0, 0, 5});   // no mesh: nothing drawn
    GameObject* child = Box("child", {2, 0.5f, 3}, nullptr, set->transform());
    child->transform()->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    child->transform()->SetLocalScale({1, 2, 1});

    const DrawList& d = Draw();
    ASSERT_EQ(d.items().size(), 2u);
    // The prop behind the camera counts as culled; the one without a mesh is neither drawn nor
    // counted.
    EXPECT_EQ(d.culledCount(), 1u);
    // Compares the whole 3 by 4 matrix, so position, turn and scale must all agree. It does not
    // matter which of the two items is the prop.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(d.items()[0].model[i], d.items()[1].model[i], 1e-5f) << i;

    set->transform()->SetLocalPosition({1, 0, 30});
    EXPECT_EQ(Depths(Draw(), false).size(), 2u);
    EXPECT_NEAR(Draw().items()[0].model[11], Draw().items()[1].model[11], 1e-4f) << "they move with it";
    // The component's switch stops the props alone, so the child box is still drawn. Deactivating
    // the object further down takes the child with it and leaves nothing.
    props->SetEnabled(false);
    EXPECT_EQ(Draw().items().size(), 1u);
    props->SetEnabled(true);
    set->SetActive(false);
    EXPECT_EQ(Draw().items().size(), 0u);
    set->SetActive(true);
    EXPECT_EQ(Draw().items().size(), 2u);
    GameObject* copy = world.Instantiate(set);
    // The copy carries the list entry for entry, including the one with no mesh. Each set then
    // draws one prop and one child, which makes four items.
    EXPECT_EQ(copy->GetComponent<StaticProps>()->props.size(), 3u);
    EXPECT_EQ(Draw().items().size(), 4u) << "a copy draws its own";
}

TEST_F(DrawListTest, TransparentThingsComeAfterTheOpaqueWorldFarthestFirst) {
    auto glass = std::make_shared<Material>("glass");
    glass->renderMode = RenderMode::Transparent;
    auto fading = std::make_shared<Material>("fading");
    fading->SetFloat("_Alpha", 0.5f);  // an opaque material faded out draws as transparent
    Box("glass near", {0, 0, 5}, glass);
    Box("opaque far", {0, 0, 20});
    Box("glass far", {0, 0, 30}, glass);
    Box("fading", {0, 0, 25}, fading);
    Box("opaque near", {0, 0, 10});
    Box("glass middle", {0, 0, 15}, glass);

    const DrawList& d = Draw();
    // Fading is not counted here although its render mode was never changed: its alpha of 0.5
    // moves it to the transparent part, where it takes its place by depth between 30 and 15.
    EXPECT_EQ(d.opaqueCount(), 2u);
    EXPECT_EQ(Depths(d, false), (std::vector<float>{10, 20}));
    EXPECT_EQ(Depths(d, true), (std::vector<float>{30, 25, 15, 5}));
    // The opaque items must form an unbroken run at the front, so that opaqueCount is also the
    // index of the first transparent item.
    for (size_t i = 0; i < d.items().size(); ++i)
        EXPECT_EQ(d.items()[i].transparent, i >= d.opaqueCount());
    // The order is 10, 20, 30, 25, so index 3 is the fading box, and its alpha has reached the
    // item's colour.
    EXPECT_FLOAT_EQ(d.items()[3].color.a, 0.5f);

    // Back at full alpha the same material counts as opaque again, so the choice is made from its
    // current value at each draw.
    fading->SetFloat("_Alpha", 1.0f);
    EXPECT_EQ(Draw().opaqueCount(), 3u);
}

TEST_F(DrawListTest, SharedMeshesBatchIntoOneDrawEachWithItsMaterialsColour) {
    const Color colours[3] = {Color::red(), Color::green(), Color::blue()};
    MaterialHandle mats[3];
    for (int i = 0; i < 3; ++i) {
        mats[i] = std::make_shared<Material>();
        mats[i]->SetColor(colours[i]);
    }
    // Box i stands at z 10 + i and takes material i % 3, so the colour a drawn item should have
    // can be worked out from its depth alone.
    for (int i = 0; i < 9; ++i)
        Box("box", {static_cast<float>(i % 3) - 1.0f, 0, 10.0f + static_cast<float>(i)}, mats[i % 3]);
    auto lit = std::make_shared<Material>();
    lit->SetColor(ShaderId::EmissionColor, Color::yellow());
    MeshHandle other = MeshBuilder().Sphere({}, 0.5f, 3, 4).Build("ball");
    // The ball replaces the cube mesh and stands at depth 12, amid boxes from 10 to 18. Nine boxes
    // in one batch therefore means that grouping by mesh goes before strict depth order.
    Box("ball", {0, 0, 12}, lit)->GetComponent<MeshFilter>()->mesh = other;

    const DrawList& d = Draw();
    ASSERT_EQ(d.batches().size(), 2u);
    // The test leaves open which mesh is drawn first, so it finds the batch of nine and takes the
    // other as the ball's.
    size_t boxes = d.batches()[0].count == 9 ? 0 : 1;
    EXPECT_EQ(d.batches()[boxes].count, 9u);
    EXPECT_EQ(d.batches()[1 - boxes].count, 1u);
    for (const DrawItem& it : d.items()) {
        if (it.mesh == other.get()) {
            EXPECT_EQ(it.emission, Color::yellow());
            continue;
        }
        // Adding a half before the cast rounds to the nearest index: z 14 gives 4.5, so 4, and 4 %
        // 3 is 1, which is green.
        int i = static_cast<int>(it.model[11] - 10.0f + 0.5f);
        EXPECT_EQ(it.color, colours[i % 3]) << "box at z " << it.model[11];
        EXPECT_EQ(it.emission, Color::black());
    }
}

// The queue outranks depth: 1900 at z 40 comes first and 2450 at z 3 last, the reverse of nearest
// first. The ordinary box shows that a material's default queue lies between the two.
TEST_F(DrawListTest, RenderQueuesOrderTheOpaqueWorld) {
    auto late = std::make_shared<Material>("ground");
    late->renderQueue = 2450;
    auto early = std::make_shared<Material>("hero");
    early->renderQueue = 1900;
    Box("late but near", {0, 0, 3}, late);
    Box("ordinary", {0, 0, 20});
    Box("early but far", {0, 0, 40}, early);
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{40, 20, 3}));
}

TEST_F(DrawListTest, TheCameraTaggedMainCameraIsUsedElseTheFirst) {
    GameObject* other = world.CreateObject("Spare Camera");
    other->transform()->SetLocalPosition({5, 5, 5});
    other->AddComponent<Camera>();
    camera->transform()->SetLocalPosition({1, 2, 3});
    EXPECT_EQ(Draw().view().position, Vector3(1, 2, 3));
    EXPECT_EQ(Camera::main(), camera);

    // With no tag left to go by, the fixture's camera still wins because it was created before the
    // spare one. Disabling it then passes the choice to the spare.
    camera->gameObject()->tag = "Untagged";
    EXPECT_EQ(Draw().view().position, Vector3(1, 2, 3)) << "the first enabled one";
    camera->SetEnabled(false);
    EXPECT_EQ(Draw().view().position, Vector3(5, 5, 5));
    EXPECT_EQ(Camera::main(), other->GetComponent<Camera>());

    other->SetActive(false);
    // Placed where a camera at the origin would see it, so the empty list below comes from the
    // lack of a camera and not from an empty world.
    Box("box", {0, 0, 10});
    const DrawList& d = Draw();
    EXPECT_FALSE(d.view().valid);
    EXPECT_TRUE(d.items().empty());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(DrawListTest, ThingsOutOfSightAreLeftOutAndTheBendIsAllowedFor) {
    camera->transform()->SetLocalPosition({0, 1, 0});
    Box("ahead", {0, 0, 10});
    Box("behind", {0, 0, -10});
    Box("past the far plane", {0, 0, 150});
    // At 80 across and 10 ahead it lies about 83 degrees off the line of sight, well outside the
    // view.
    Box("far to the side", {80, 0, 10});
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10}));
    EXPECT_EQ(Draw().culledCount(), 3u);

    // Beyond the end of linear fog a thing would be drawn in the fog colour alone.
    GameObject* settings = world.CreateObject("Atmosphere");
    auto* rs = settings->AddComponent<RenderSettings>();
    rs->fogStartDistance = 5;
    rs->fogEndDistance = 30;
    Box("in the fog", {0, 0, 60});
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10}));
    // Exponential fog thins a thing's colour but has no distance at which it ends, so the box at
    // 60 is drawn again although fogEndDistance is still 30.
    rs->fogMode = FogMode::Exponential;
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10, 60}));
    // Fog is turned off so that from here on the bend alone decides what is seen.
    rs->fog = false;

    // Sunk by the bend below the bottom of the view...
    auto* bend = settings->AddComponent<WorldBend>();
    bend->bendY = 80.0f;  // 0.016 per unit of depth squared: 58 units down at 60 ahead
    // The near box stays: at depth 10 the same bend lowers it by 0.016 * 100, just 1.6 units.
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10}));
    // ...or swung into the view from beside it.
    bend->bendY = 0.0f;
    Box("swung in", {80, 0, 60});
    // Dividing by kCurveUnit cancels the scale applied to the global, leaving -0.01 per depth
    // squared. At depth 60 that is 0.01 * 3600, so the box moves from x 80 to 44, while the one at
    // x 0 goes to -36 and is still in view.
    Shader::SetGlobalFloat("_CurveSide", -0.01f / WorldBend::kCurveUnit);  // 36 units left at 60 ahead
    EXPECT_EQ(Depths(Draw(), false), (std::vector<float>{10, 60, 60}));
}

TEST_F(DrawListTest, FogSunSkyAndBendComeFromTheWorld) {
    const Environment& bare = Draw().environment();
    EXPECT_FALSE(bare.fog);
    EXPECT_FALSE(bare.sky);
    EXPECT_EQ(bare.ambient, Color::white()) << "a bare scene shows its colours as they are";
    EXPECT_EQ(bare.background, camera->backgroundColor);

    GameObject* atmo = world.CreateObject("Atmosphere");
    auto* rs = atmo->AddComponent<RenderSettings>();
    rs->fogColor = Color::red();
    rs->fogStartDistance = 10;
    rs->fogEndDistance = 90;
    rs->ambientLight = Color(0.1f, 0.2f, 0.3f);
    rs->skybox = std::make_shared<Material>("sky");
    rs->skybox->SetColor("_Color1", Color::blue());
    rs->skybox->SetColor("_Color2", Color::green());
    GameObject* sun = world.CreateObject("Sun", atmo->transform());
    // A light shines along its forward axis, here turned from +z to straight down, so the
    // direction towards the sun is +y.
    sun->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));  // shining straight down
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1, 1, 0.5f);
    // Intensity multiplies the colour's four channels, alpha included: (1, 1, 0.5, 1) becomes
    // (0.5, 0.5, 0.25, 0.5).
    light->intensity = 0.5f;
    auto* bend = atmo->AddComponent<WorldBend>();
    bend->bendX = 2;
    bend->bendY = -3;
    // The bend has two sources that add up, the shader globals and the WorldBend component, each
    // with its own unit. Opposite signs are used on both axes, so a source that was dropped or
    // wrongly signed would show.
    Shader::SetGlobalFloat("_CurveStrength", 0.01f);
    Shader::SetGlobalFloat("_CurveSide", -0.004f);

    const Environment& e = Draw().environment();
    EXPECT_TRUE(e.fog);
    EXPECT_EQ(e.fogColor, Color::red());
    EXPECT_FLOAT_EQ(e.fogStart, 10);
    EXPECT_FLOAT_EQ(e.fogEnd, 90);
    EXPECT_EQ(e.ambient, Color(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(e.sky);
    EXPECT_EQ(e.skyTop, Color::blue());
    EXPECT_EQ(e.skyHorizon, Color::green());
    EXPECT_EQ(e.skyBottom, Color::green()) << "an unset bottom colour is the horizon's";
    EXPECT_NEAR(e.toSun.y, 1.0f, 1e-5f);
    EXPECT_EQ(e.sun, Color(0.5f, 0.5f, 0.25f, 0.5f));
    EXPECT_FLOAT_EQ(e.bendDown, WorldBend::kCurveUnit * 0.01f - WorldBend::kBendUnit * 3);
    EXPECT_FLOAT_EQ(e.bendSide, -WorldBend::kCurveUnit * 0.004f + WorldBend::kBendUnit * 2);

    atmo->SetActive(false);
    EXPECT_FALSE(Draw().environment().fog) << "settings of an inactive object do not apply";
}

TEST_F(DrawListTest, ARoadOfTenBlocksDrawsWithoutAllocating) {
    GameObject* road = world.CreateObject("Road");
    std::vector<Transform*> blocks;
    for (int i = 0; i < 10; ++i) {
        GameObject* block = world.CreateObject("Block", road->transform());
        block->transform()->SetLocalPosition({0, 0, look::kBlockSize * static_cast<float>(i)});
        look::BuildRoadBlock(block->transform(), static_cast<look::Theme>(i % look::kThemeCount),
                             static_cast<uint32_t>(i));
        blocks.push_back(block->transform());
    }
    look::BuildHero(world.CreateObject("Player")->transform());
    // The fixture's camera steps aside so that the frame is seen through the rig built next.
    camera->gameObject()->SetActive(false);
    look::BuildCameraRig();
    look::BuildAtmosphere(look::Theme::City);

    // Warm-up frames, left out of the count: storage that grows on first use has to reach its size
    // before the heap is watched.
    Draw();
    Draw();
    const uint64_t before = HeapAllocationCount();
    for (int frame = 0; frame < 10; ++frame) {
        // Moving each block by 0.3 a frame makes the measured frames work with changed transforms,
        // rather than repeat a scene that stands still.
        for (Transform* b : blocks)
            b->SetLocalPosition(b->localPosition() - Vector3(0, 0, 0.3f));
        Draw();
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    // Guards the zero above: a frame that drew nothing would also allocate nothing.
    EXPECT_GT(renderer->stats().items, 50u);
    EXPECT_LT(renderer->stats().drawCalls, 40u) << "shared meshes batch";
}

TEST_F(DrawListTest, TwoWorldsShareNoCameraSunSettingsOrGlobals) {
    GameObject* atmo = world.CreateObject("Atmosphere");
    auto* sun = atmo->AddComponent<Light>();
    auto* rs = atmo->AddComponent<RenderSettings>();
    auto* bend = atmo->AddComponent<WorldBend>();
    Shader::SetGlobalFloat(ShaderId::CurveStrength, 0.02f);
    Box("mine", {0, 0, 10});
    {
        World other;  // current while it lives
        // The fixture's world has a camera, a sun, settings and a bend at this point, so a null
        // here shows that the lookups have moved to the new world.
        EXPECT_EQ(Camera::main(), nullptr);
        EXPECT_EQ(Light::sun(), nullptr);
        EXPECT_EQ(RenderSettings::active(), nullptr);
        EXPECT_EQ(WorldBend::active(), nullptr);
        EXPECT_EQ(Shader::GetGlobalFloat(ShaderId::CurveStrength), 0.0f) << "a fresh world's globals are 0";
        Shader::SetGlobalFloat(ShaderId::CurveStrength, 0.5f);
        Shader::SetGlobalFloat(ShaderId::CurveSide, 0.25f);
        GameObject* cam = other.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        GameObject* theirs = other.CreateObject("theirs");
        theirs->transform()->SetLocalPosition({0, 0, 20});
        theirs->AddComponent<MeshFilter>(cube);
        theirs->AddComponent<MeshRenderer>(plain);

        // Draws the fixture's world while the other one is current. Its bend must come from its
        // own 0.02 and not from the 0.5 just set, so the renderer has to read the globals of the
        // world it is given.
        const DrawList& mine = Draw();
        EXPECT_EQ(Depths(mine, false), (std::vector<float>{10})) << "only this world's renderers";
        EXPECT_FLOAT_EQ(mine.environment().bendDown, WorldBend::kCurveUnit * 0.02f);
        EXPECT_EQ(mine.environment().bendSide, 0.0f);
        renderer->Render(other, 1280, 720);
        EXPECT_EQ(Depths(renderer->lastFrame(), false), (std::vector<float>{20}));
        EXPECT_FLOAT_EQ(renderer->lastFrame().environment().bendDown, WorldBend::kCurveUnit * 0.5f);
        EXPECT_EQ(Camera::main(), cam->GetComponent<Camera>());
        // The system must register with the world that owns its object, which leaves the fixture's
        // particle list empty.
        theirs->AddComponent<ParticleSystem>();
        EXPECT_EQ(other.render().particles().size(), 1u);
        EXPECT_TRUE(world.render().particles().empty());
    }
    // The inner world has been destroyed, so the fixture's is current again with its own values;
    // the 0.25 set for CurveSide went away with the other world.
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_EQ(Light::sun(), sun);
    EXPECT_EQ(RenderSettings::active(), rs);
    EXPECT_EQ(WorldBend::active(), bend);
    EXPECT_EQ(Shader::GetGlobalFloat(ShaderId::CurveStrength), 0.02f);
    EXPECT_EQ(Shader::GetGlobalFloat(ShaderId::CurveSide), 0.0f);
}
