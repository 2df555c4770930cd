// The outfits and skins: models the game can wear, pictures drawn from them, and the hero keeping his
// animations, thrusters, helmet and shield when he changes model.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "app/options.h"
#include "app/window/gl_window.h"
#include "content/look/look_assets.h"
#include "content/look/outfit_look.h"
#include "engine/anim/animator.h"
#include "engine/render/components.h"
#include "engine/render/mesh_picture.h"
#include "game/pickups/powerup_collectable.h"
#include "game/player/accessory_control.h"
#include "game/player/invincible_looks.h"
#include "game/player/thruster_control.h"
#include "game/player/vehicle_parent.h"
#include "game_fixture.h"

using namespace bexo;

namespace {

// ---- the picture drawer -------------------------------------------------------------------------

struct PictureScene {
    // Members are built in the order they are declared and destroyed in reverse, so the world must
    // stand first: the scope takes its address and has to end before the world goes.
    World world;
    World::CurrentScope scope{&world};
    // One material is shared by all the boxes, so each box's own colour comes from its mesh.
    // Changing this material's colour changes the whole model at once, which the second picture
    // test relies on.
    MaterialHandle white = std::make_shared<Material>("White");

    // The size and colour are baked into a mesh built about the origin, and only the place goes
    // into the transform, so the scale stays untouched. The object is returned for a caller that
    // wants to hide it or swap its material.
    GameObject* Box(Transform* parent, const char* name, Vector3 at, Vector3 size, Color color) {
        MeshBuilder b;
        b.SetColor(color).Box({}, size);
        GameObject* go = world.CreateObject(name, parent);
        go->transform()->SetLocalPosition(at);
        go->AddComponent<MeshFilter>(b.Build(name));
        go->AddComponent<MeshRenderer>(white);
        return go;
    }
};

Color Pixel(const Texture2D& t, int x, int y) {
    return t.GetPixel(x, y);
}

// The four boxes line up along z and the viewer stands on the negative side, so a smaller z is
// nearer: glass at -1.2, hidden at -1.0, red at -0.5, blue at 0.5. Both green boxes lie in front
// of the red one, so if either were drawn the centre would come out green.
TEST(MeshPicture, DrawsWhatIsNearestOnAClearBackgroundAndLeavesOutWhatAIsHidden) {
    PictureScene s;
    GameObject* root = s.world.CreateObject("Model");
    root->SetActive(false);  // a template: its own activation does not count
    s.Box(root->transform(), "Back", {0, 0, 0.5f}, {1, 1, 0.2f}, Color::blue());
    s.Box(root->transform(), "Front", {0, 0, -0.5f}, {0.5f, 0.5f, 0.2f}, Color::red());
    GameObject* hidden =
        s.Box(root->transform(), "Hidden", {0, 0, -1.0f}, {0.3f, 0.3f, 0.2f}, Color::green());
    hidden->SetActive(false);
    // Box gives its objects the shared white material, so the transparent one is put in place
    // afterwards, on this renderer alone.
    auto glass = std::make_shared<Material>("Glass");
    glass->renderMode = RenderMode::Transparent;
    s.Box(root->transform(), "Glass", {0, 0, -1.2f}, {0.3f, 0.3f, 0.2f}, Color::green())
        ->GetComponent<MeshRenderer>()
        ->material = glass;

    PictureView view;
    view.size = 64;
    view.toViewer = {0, 0, -1};  // from the front, looking up +z
    view.outline = false;
    TextureHandle pic = DrawPicture(root, view);
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->width(), 64);
    ASSERT_EQ(pic->height(), 64);
    const Color centre = Pixel(*pic, 32, 32);
    EXPECT_GT(centre.r, 0.3f) << "the near box hides the far one";
    EXPECT_LT(centre.b, 0.05f);
    EXPECT_LT(centre.g, 0.05f) << "neither the inactive part nor the transparent one is drawn";
    EXPECT_EQ(centre.a, 1.0f);
    // This sample is 24 pixels from the middle of a 64 pixel picture. The front box is half as
    // wide as the back one and does not reach that far, so only blue can be there.
    const Color side = Pixel(*pic, 32, 8);
    EXPECT_GT(side.b, 0.3f) << "the far box shows round the near one";
    EXPECT_EQ(Pixel(*pic, 0, 0).a, 0.0f) << "the corners are clear";
    // A size of zero gives no texture at all, while an empty list of parts at a valid size still
    // gives a texture, with nothing on it.
    EXPECT_EQ(DrawPicture(root, PictureView{.size = 0}), nullptr);
    TextureHandle empty = DrawPicture(std::vector<PicturePart>{}, view);
    ASSERT_NE(empty, nullptr);
    // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits the
    // alpha bytes alone.
    for (size_t i = 3; i < empty->pixels().size(); i += 4)
        ASSERT_EQ(empty->pixels()[i], 0) << "nothing to draw is a clear picture";
}

// A picture drawn when read is the one DrawPicture makes, as the model was when it was asked for: later
// changes to the tree or its materials do not reach it, and nothing is drawn until a pixel is read.
TEST(MeshPicture, APictureDrawnWhenReadIsTheModelAsItWasAskedFor) {
    PictureScene s;
    GameObject* root = s.world.CreateObject("Model");
    s.Box(root->transform(), "Body", {0, 0, 0}, {1, 1, 1}, Color::white());
    GameObject* hat = s.Box(root->transform(), "Hat", {0, 0.8f, 0}, {0.4f, 0.4f, 0.4f}, Color::white());
    PictureView view;
    view.size = 48;
    // This one is drawn at once, before the model is changed, and is the reference the delayed
    // picture must match byte for byte.
    const TextureHandle now = DrawPicture(root, view);
    const TextureHandle later = DrawPictureWhenRead(root, view);
    ASSERT_NE(later, nullptr);
    // The size and the sampling modes must be known before painting, so the checks on them here
    // must not trigger it.
    EXPECT_FALSE(later->painted());
    EXPECT_EQ(later->width(), 48);
    EXPECT_EQ(later->filterMode, now->filterMode);
    EXPECT_EQ(later->wrapMode, now->wrapMode);

    // Three changes that would each show if the delayed picture looked at the live model: the
    // shared material turns red, the hat is hidden, then the hat is destroyed outright.
    s.white->SetColor(Color::red());
    hat->SetActive(false);
    s.world.DestroyImmediate(hat);
    EXPECT_FALSE(later->painted()) << "nothing has read it yet";
    // Reading the pixels is what paints the picture, so the check that it is still unpainted has
    // to come before this line.
    EXPECT_EQ(later->pixels(), now->pixels());
    EXPECT_TRUE(later->painted());

    // A copy or a single pixel read paints one not yet drawn too.
    const TextureHandle other = DrawPictureWhenRead(root, view);
    // The copy must hold painted pixels, 48 x 48 x 4 = 9216 bytes. Only the size is compared,
    // because the model has lost its hat and turned red since the first picture was drawn.
    EXPECT_EQ(Texture2D(*other).pixels().size(), 48u * 48u * 4u);
    EXPECT_EQ(DrawPictureWhenRead(root, PictureView{.size = 0}), nullptr);
}

// ---- the models ---------------------------------------------------------------------------------

class OutfitLookTest : public ::testing::Test {
protected:
    World world;
    World::CurrentScope scope{&world};
    // The shelf is the parent of every model a test builds. Its initialiser uses the world, so it
    // must be declared after it.
    GameObject* shelf = world.CreateObject("Shelf");
};

// A pixel counts as covered when its alpha is above 128, so a faint edge is left out: of two
// pixels with alpha 128 and 129, one counts.
size_t CoveredPixels(const Texture2D& t) {
    size_t n = 0;
    for (size_t i = 3; i < t.pixels().size(); i += 4)
        n += t.pixels()[i] > 128;
    return n;
}

// Share of the pixels covered in one picture and bare in the other.
float SilhouetteDifference(const Texture2D& a, const Texture2D& b) {
    // Both pictures must be the same size, since the first one's length drives the loop and the
    // second is read at the same index. Colour plays no part: if 3 pixels in 100 are covered in
    // just one picture, the result is 0.03.
    size_t diff = 0;
    for (size_t i = 3; i < a.pixels().size(); i += 4)
        diff += (a.pixels()[i] > 128) != (b.pixels()[i] > 128);
    return static_cast<float>(diff) / static_cast<float>(a.pixels().size() / 4);
}

// A failed ASSERT leaves only this function, so the caller goes on to the next model, and the
// trace puts the model's name on each failure. ASSERT guards the pointers that later lines follow.
void ExpectWearable(const look::OutfitModel& m, std::string_view name) {
    SCOPED_TRACE(std::string(name));
    ASSERT_NE(m.model, nullptr);
    EXPECT_EQ(m.model->name, name);
    EXPECT_FALSE(m.model->activeSelf()) << "a template waits inactive";
    auto* anim = m.model->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_NE(anim->controller, nullptr);
    Transform* body = m.model->transform()->Find("Body");
    ASSERT_NE(body, nullptr) << "the jump lifts the model's Body";
    // All four parts are looked up below Body, so whatever moves Body carries the board, the hero
    // and his headgear together.
    for (const char* part : {"HeroLook/Board", "HeroLook/Body", "HeroLook/Helmet", "HeroLook/Head"})
        EXPECT_NE(body->Find(part), nullptr) << part;
    auto* parent = m.model->GetComponent<VehicleParent>();
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(parent->VehiclePivot(), nullptr);
    // A pivot outside the model's own tree would not travel with the model, and a vehicle hung on
    // it would be left behind.
    EXPECT_TRUE(parent->VehiclePivot()->IsChildOf(m.model->transform()));
    auto* parts = m.model->GetComponent<AccessoryControl>();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->hat.get(), body->Find("HeroLook/Helmet")->gameObject());
    EXPECT_EQ(parts->helmetMount.get(), body);
    std::vector<ThrusterControl*> thrusters;
    // The template is inactive, so the search is asked to include inactive objects; otherwise it
    // could pass over every thruster in it.
    m.model->GetComponentsInChildren(thrusters, true);
    EXPECT_FALSE(thrusters.empty());
    for (ThrusterControl* t : thrusters)
        EXPECT_NE(t->flame.get(), nullptr);

    ASSERT_NE(m.thumbnail, nullptr);
    EXPECT_EQ(m.thumbnail->width(), look::kThumbnailSize);
    EXPECT_EQ(m.thumbnail->height(), look::kThumbnailSize);
    // Bytes divided by 4 are pixels, and by 8 again an eighth of them: a 64 x 64 picture has 16384
    // bytes, 4096 pixels, and would need more than 512 covered.
    EXPECT_GT(CoveredPixels(*m.thumbnail), m.thumbnail->pixels().size() / 4 / 8) << "the model fills it";
    EXPECT_EQ(m.thumbnail->GetPixel(0, 0).a, 0.0f) << "on a clear background";
    // With this variable set, each picture is also written to that directory as a PNG named after
    // its model, to be looked at by eye. Without it no file is written.
    if (const char* dir = std::getenv("BEXO_THUMBNAIL_DIR")) {
        std::string error;
        EXPECT_TRUE(WritePng(std::string(dir) + "/" + std::string(name) + ".png", m.thumbnail->pixels(),
                             m.thumbnail->width(), m.thumbnail->height(), &error))
            << error;
    }
}

TEST_F(OutfitLookTest, EveryOutfitAndSkinIsAWearableModelWithItsOwnPicture) {
    // Every model is kept until the end, because the pictures are compared in pairs once all of
    // them are built.
    std::vector<look::OutfitModel> outfits, skins;
    for (std::string_view name : look::OutfitNames()) {
        outfits.push_back(look::BuildOutfit(shelf->transform(), name));
        ExpectWearable(outfits.back(), name);
    }
    for (std::string_view id : look::SkinIds()) {
        skins.push_back(look::BuildSkin(shelf->transform(), id));
        ExpectWearable(skins.back(), id);
    }
    EXPECT_EQ(look::OutfitNames()[0], "RedBexoSkate");
    EXPECT_EQ(look::SkinIds()[0], "Skate01");
    // Starting j at i + 1 takes each pair once and never compares a model with itself. Outfits are
    // compared with outfits and skins with skins, so an outfit and a skin may share a picture.
    for (const auto* list : {&outfits, &skins})
        for (size_t i = 0; i < list->size(); ++i)
            for (size_t j = i + 1; j < list->size(); ++j)
                EXPECT_NE((*list)[i].thumbnail->pixels(), (*list)[j].thumbnail->pixels())
                    << (*list)[i].model->name << " and " << (*list)[j].model->name << " look the same";

    // Boards and craft differ in shape, not only in colour: the seven store designs' outlines differ.
    for (size_t i = 0; i < 7; ++i)
        for (size_t j = i + 1; j < 7; ++j)
            EXPECT_GT(SilhouetteDifference(*outfits[i].thumbnail, *outfits[j].thumbnail), 0.02f)
                << outfits[i].model->name << " and " << outfits[j].model->name << " have one outline";
    // All the skins are compared here, with a lower bar than the store designs: one pixel in a
    // hundred must differ instead of two.
    for (size_t i = 0; i < skins.size(); ++i)
        for (size_t j = i + 1; j < skins.size(); ++j)
            EXPECT_GT(SilhouetteDifference(*skins[i].thumbnail, *skins[j].thumbnail), 0.01f)
                << skins[i].model->name << " and " << skins[j].model->name << " have one outline";
}

TEST_F(OutfitLookTest, TheDefaultsAreTheHeroAsHeAlwaysLookedAndAnUnknownNameGetsThem) {
    const look::detail::Assets& a = look::detail::GetAssets();
    // The handles are compared, not the vertices, so the models must use the very same mesh
    // objects as the shared assets. The part must exist below HeroLook, since each step of the
    // lookup is followed directly.
    auto meshOf = [](const look::OutfitModel& m, const char* part) {
        return m.model->transform()
            ->Find(std::string("Body/HeroLook/") + part)
            ->gameObject()
            ->GetComponent<MeshFilter>()
            ->mesh;
    };
    for (const look::OutfitModel& def : {look::BuildOutfit(shelf->transform(), "RedBexoSkate"),
                                         look::BuildSkin(shelf->transform(), "Skate01")}) {
        EXPECT_EQ(meshOf(def, "Board"), a.heroBoard);
        EXPECT_EQ(meshOf(def, "Body"), a.heroBody);
        EXPECT_EQ(meshOf(def, "Helmet"), a.heroHelmet);
    }
    const look::OutfitModel def = look::BuildOutfit(shelf->transform(), "RedBexoSkate");
    const look::OutfitModel unknown = look::BuildOutfit(shelf->transform(), "NoSuchBexo");
    ASSERT_NE(unknown.model, nullptr);
    EXPECT_EQ(meshOf(unknown, "Board"), a.heroBoard);
    // Equal handles mean that two builds of one design share a single picture instead of each
    // drawing its own.
    EXPECT_EQ(unknown.thumbnail, def.thumbnail);
    const look::OutfitModel unknownSkin = look::BuildSkin(shelf->transform(), "");
    EXPECT_EQ(meshOf(unknownSkin, "Body"), a.heroBody);
    EXPECT_EQ(unknownSkin.thumbnail, look::BuildSkin(shelf->transform(), "Skate01").thumbnail);
    // Without this check the equalities above would also hold if every design were given the same
    // picture.
    EXPECT_NE(look::BuildOutfit(shelf->transform(), "BlueBexoCraft").thumbnail, def.thumbnail);
}

// ---- wearing them -------------------------------------------------------------------------------

class WearOutfitTest : public bexo::testing::GameFixture {
protected:
    // It stays null until SetUp, because the fixture's world is used only after the base class has
    // set itself up.
    GameObject* shelf = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        shelf = world->CreateObject("Shelf");
        hero().isCheating = true;  // no traffic ends these runs
    }
    // The list is gathered afresh on each call, since changing the model replaces the thrusters
    // and a list taken earlier would still point at the old ones.
    std::vector<ThrusterControl*> Thrusters() {
        std::vector<ThrusterControl*> t;
        hero().gameObject()->GetComponentsInChildren(t, true);
        return t;
    }
    // Collecting is done by a direct call, so the hero need not steer into anything. The powerup
    // is taken from those waiting under the Powerups parent, and the test fails if none is there.
    void CollectSpeedBoost() {
        for (Transform* c : GameManager::Powerups()->children())
            if (c->gameObject()->name == "SpeedBoost") {
                GameObject* p = c->gameObject();
                // Unparenting changes the very children this loop is walking, which is why the
                // function returns right after the pickup and does not carry on.
                p->transform()->SetParent(nullptr, false);
                p->transform()->SetPosition({0, 0, 8});
                p->GetComponent<PowerupCollectable>()->OnCollected();
                return;
            }
        ADD_FAILURE() << "no free speed boost";
    }
};

TEST_F(WearOutfitTest, TheVehicleRidesAtTheHeroModelsPivot) {
    GameObject* heroTpl = look::BuildSkin(shelf->transform(), "Craft02").model;
    // The pivot is found by its component, whatever it is called.
    Transform* pivot = heroTpl->GetComponent<VehicleParent>()->VehiclePivot();
    pivot->gameObject()->name = "Mount";
    // The small offset keeps the pivot apart from the model's origin, so a vehicle put at the
    // origin by mistake would fail the distance check.
    pivot->SetLocalPosition({0, 0.05f, 0.02f});
    GameObject* vehicleTpl = world->CreateObject("Extra", shelf->transform());
    vehicleTpl->SetActive(false);
    // This offset must be dropped when the vehicle is mounted; if it were kept, the vehicle would
    // ride at (5, 5, 5) from the pivot.
    vehicleTpl->transform()->SetLocalPosition({5, 5, 5});

    hero().SetPlayerModel(heroTpl, vehicleTpl);
    GameObject* model = hero().shipModel.get();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->activeInHierarchy());
    // The pivot is looked up again on the model being worn, because the earlier pointer belongs to
    // the template.
    Transform* mount = model->GetComponent<VehicleParent>()->VehiclePivot();
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->gameObject()->name, "Mount");
    ASSERT_EQ(mount->childCount(), 1);
    Transform* vehicle = mount->GetChild(0);
    EXPECT_EQ(vehicle->gameObject()->name, "Extra");
    EXPECT_TRUE(vehicle->gameObject()->activeInHierarchy());
    EXPECT_EQ(vehicle->localPosition(), Vector3::zero());
    // The local position is compared exactly, but world positions are worked out through the
    // parents' transforms in floats, so they get a small tolerance.
    EXPECT_NEAR(Vector3::Distance(vehicle->position(), mount->position()), 0.0f, 1e-5f);
}

TEST_F(WearOutfitTest, ChangingModelMidRunKeepsTheJumpTheThrustersTheHelmetAndTheShield) {
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    Seconds(5);  // past the run start's own boosts
    // Cleared so that the boost collected next starts from a state with no power running; the same
    // flag later tells that this boost has ended.
    gm().isPowersActive = false;
    GameObject* oldModel = hero().shipModel.get();
    GameObject* boostHelmet = hero().helmet.get();
    ASSERT_NE(boostHelmet, nullptr);
    ASSERT_FALSE(Thrusters().empty());
    CollectSpeedBoost();
    Seconds(1);

    // Put on in the middle of the boost: the new model's flames burn red with it, and go blue with it.
    hero().SetShipModel(look::BuildOutfit(shelf->transform(), "PurpleBexoCraft").model);
    // No frame runs between the change and these checks, so they show what the change does by
    // itself: the old model is unhooked, the new one is active, and its flames are already red.
    GameObject* model = hero().shipModel.get();
    ASSERT_NE(model, oldModel);
    EXPECT_EQ(model->name, "PurpleBexoCraft");
    EXPECT_TRUE(model->activeInHierarchy());
    EXPECT_FALSE(oldModel->transform()->IsChildOf(hero().transform())) << "the old model left at once";
    std::vector<ThrusterControl*> flames = Thrusters();
    ASSERT_EQ(flames.size(), 3u) << "the delta craft has three";
    for (ThrusterControl* t : flames) {
        EXPECT_TRUE(t->transform()->IsChildOf(model->transform()));
        EXPECT_TRUE(t->isRed);
    }
    // With the second before the change, this makes six seconds since the pickup, enough for the
    // boost to run out.
    Seconds(5);
    ASSERT_FALSE(gm().isPowersActive) << "the boost is over";
    for (ThrusterControl* t : Thrusters())
        EXPECT_FALSE(t->isRed);

    // The animator that jumps him is the new model's, and it lifts the new model's Body.
    ASSERT_EQ(hero().anim.get(), model->GetComponent<Animator>());
    Transform* body = model->transform()->Find("Body");
    ASSERT_NE(body, nullptr);
    hero().GePressedJump();
    // Short enough to catch him still in the air with the Jump state playing; the two seconds
    // further down let him land before the next checks.
    Seconds(0.2);
    EXPECT_EQ(hero().anim->CurrentStateName(), "Jump");
    EXPECT_GT(body->localPosition().y, 0.25f);
    Seconds(2);

    // The boost helmet rides on the new model; the hat is the new model's own headgear.
    ASSERT_EQ(hero().helmet.get(), boostHelmet);
    // It is the same helmet object as before the change, so it was moved over to the new model and
    // not made again.
    EXPECT_TRUE(boostHelmet->transform()->IsChildOf(body));
    EXPECT_EQ(hero().hat.get(), model->GetComponent<AccessoryControl>()->hat.get());

    // The shield dresses the new model's renderers, and none of the old model's, which are gone.
    InvincibleLooks& looks = *InvincibleLooks::instance;
    // Each entry must still have a renderer, and at least one of them must belong to the new
    // model; the others may sit elsewhere.
    bool newListed = false;
    for (const auto& d : looks.materialData) {
        ASSERT_NE(d.renderer.get(), nullptr);
        newListed |= d.renderer->transform()->IsChildOf(model->transform());
    }
    EXPECT_TRUE(newListed);

    // The count starts before the pickup, so it covers collecting the boost as well as the 60
    // frames after it. It is read again before Thrusters is called, because that builds a vector
    // and would add allocations of its own.
    const uint64_t before = HeapAllocationCount();
    CollectSpeedBoost();
    Frames(60);
    EXPECT_EQ(HeapAllocationCount() - before, 0u) << "the next boost allocates nothing in the run";
    for (ThrusterControl* t : Thrusters())
        EXPECT_TRUE(t->isRed) << "and lights the flames again";
}

TEST(OutfitOption, TheDevelopersOutfitMustBeOneTheGameHas) {
    // One outfit name and one skin id, since the option takes either kind.
    for (const char* name : {"BlueBexoCraft", "Craft03"}) {
        const char* argv[] = {"bexo", "--outfit", name};
        Options o;
        std::string error;
        EXPECT_TRUE(ParseOptions(3, argv, o, &error)) << error;
        EXPECT_EQ(o.outfit, name);
    }
    // A refused name must come back in the message in quotes, beside the names that would be
    // accepted.
    const char* argv[] = {"bexo", "--outfit", "GoldenBexo"};
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(3, argv, o, &error));
    EXPECT_NE(error.find("'GoldenBexo'"), std::string::npos) << error;
    EXPECT_NE(error.find("RedBexoSkate"), std::string::npos) << "the message lists the names: " << error;
}

}  // namespace
