// Frames drawn by the OpenGL backend with Mesa's software renderer (SDL's offscreen driver), checked
// pixel by pixel: sky at the top, road at the bottom, fog toward the horizon, the bend moving the far
// road, lighting and culling the right way round, blending, the particles over the world, and the
// window's screenshot run.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "app/window/gl_window.h"
#include "app/window/window_main.h"
#include "engine/anim/particles.h"
#include "engine/render/gl_texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"

using namespace bexo;

// The system's GL libraries leave a few hundred bytes behind that no one can free; this binary opens
// contexts, so leak checks are off here whatever the environment says.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

constexpr int kW = 320, kH = 180;
const Color kSkyTop(0.1f, 0.3f, 0.9f);
const Color kFog(0.8f, 0.85f, 0.9f);
const Color kRoad(0.3f, 0.3f, 0.3f);
const Color kGrass(0.2f, 0.6f, 0.2f);

struct Pixel {
    int r, g, b;
};
int Distance(Pixel p, Color c) {
    auto d = [](int v, float f) { return std::abs(v - static_cast<int>(std::lround(f * 255.0f))); };
    return std::max({d(p.r, c.r), d(p.g, c.g), d(p.b, c.b)});
}

class Frame {
public:
    explicit Frame(const GlWindow& w) { w.ReadPixels(px_, width_, height_); }
    Pixel at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
        return {px_[i], px_[i + 1], px_[i + 2]};
    }
    int width() const { return width_; }

private:
    std::vector<uint8_t> px_;
    int width_ = 0, height_ = 0;
};

struct PixelsTest : ::testing::Test {
    static inline GlWindow* window = nullptr;
    static inline Renderer* renderer = nullptr;

    static void SetUpTestSuite() {
        window = new GlWindow;
        std::string error;
        ASSERT_TRUE(window->Open("pixels", kW, kH, &error)) << error;
        renderer = CreateGlRenderer(&error).release();
        ASSERT_NE(renderer, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete window;
    }

    World world;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        window->MakeCurrent();
        Shader::ResetGlobals();
        GameObject* cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetLocalPosition({0, 1.5f, 0});
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 70.0f;
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 300.0f;
        GameObject* atmo = world.CreateObject("Atmosphere");
        settings = atmo->AddComponent<RenderSettings>();
        settings->fogColor = kFog;
        settings->fogStartDistance = 20.0f;
        settings->fogEndDistance = 120.0f;
        settings->ambientLight = Color::white();
        settings->skybox = std::make_shared<Material>("sky");
        settings->skybox->SetColor("_Color1", kSkyTop);
        settings->skybox->SetColor("_Color2", kFog);
        settings->skybox->SetColor("_Color3", kFog);

        // A road 6 wide running 200 ahead between two fields.
        MeshBuilder b;
        b.SetColor(kRoad).Plane({0, 0, 100}, 6, 200, 1, 40);
        b.SetColor(kGrass).Plane({-43, 0, 100}, 80, 200, 1, 40).Plane({43, 0, 100}, 80, 200, 1, 40);
        Add("road", b.Build("road"), std::make_shared<Material>(), {});
    }
    void TearDown() override { Shader::ResetGlobals(); }

    GameObject* Add(const char* name, MeshHandle mesh, MaterialHandle mat, Vector3 at) {
        GameObject* go = world.CreateObject(name);
        go->transform()->SetLocalPosition(at);
        go->AddComponent<MeshFilter>(std::move(mesh));
        go->AddComponent<MeshRenderer>(std::move(mat));
        return go;
    }
    Frame Draw() {
        renderer->Render(world, kW, kH);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return Frame(*window);
    }
    // The road's rows in the centre column, counted up from the bottom.
    static int RoadRows(const Frame& f) {
        int n = 0;
        for (int y = kH - 1; y >= 0 && Distance(f.at(kW / 2, y), kRoad) < 12; --y)
            ++n;
        return n;
    }
    // The middle of the road's span along one row.
    static float RoadCentre(const Frame& f, int y) {
        int lo = -1, hi = -1;
        for (int x = 0; x < kW; ++x)
            if (Distance(f.at(x, y), kRoad) < 12) {
                if (lo < 0) lo = x;
                hi = x;
            }
        return lo < 0 ? -1.0f : 0.5f * static_cast<float>(lo + hi);
    }
};

}  // namespace

TEST_F(PixelsTest, SkyAboveRoadBelowAndFogTowardTheHorizon) {
    Frame f = Draw();
    EXPECT_LE(Distance(f.at(kW / 2, 0), kSkyTop), 3) << "the top of the sky";
    EXPECT_LE(Distance(f.at(kW / 2, kH - 1), kRoad), 3) << "the road at the hero's feet, clear of fog";
    EXPECT_LE(Distance(f.at(2, kH * 3 / 4), kGrass), 3) << "the field beside it";

    // Up the screen toward the horizon, the road only ever gets closer to the fog's colour, until
    // just under the horizon (about 130 ahead, past the fog's end) it is the fog.
    int previous = 255;
    for (int y = kH - 1; y >= kH / 2 + 1; --y) {
        int d = Distance(f.at(kW / 2, y), kFog);
        EXPECT_LE(d, previous + 1) << "row " << y;
        previous = d;
    }
    EXPECT_LE(previous, 4) << "the far road is lost in the fog";
    EXPECT_GT(Distance(f.at(kW / 2, kH / 2 + 8), kFog), 40) << "20 ahead the fog has hardly begun";
    // And the sky between its top and the horizon lies between the two colours.
    Pixel mid = f.at(kW / 2, kH / 4);
    EXPECT_GT(Distance(mid, kSkyTop), 3);
    EXPECT_GT(Distance(mid, kFog), 3);
}

TEST_F(PixelsTest, TheBendSinksTheFarRoadAndSwingsItSideways) {
    settings->fog = false;  // the road's own colour all the way out makes its edge easy to find
    settings->skybox->SetColor("_Color3", Color(1, 0, 1));
    Frame flat = Draw();
    const int flatRows = RoadRows(flat);
    const float flatCentre = RoadCentre(flat, kH / 2 + 8);
    EXPECT_GT(flatRows, kH / 2 - 4) << "straight, the road runs up to the horizon";
    EXPECT_NEAR(flatCentre, kW / 2.0f, 1.5f);

    Shader::SetGlobalFloat("_CurveStrength", 0.1f);  // 0.005 per unit squared: 8 units down at 40 ahead
    Frame bent = Draw();
    EXPECT_LT(RoadRows(bent), flatRows - 10) << "the far road drops away below the horizon";
    EXPECT_LE(Distance(bent.at(kW / 2, kH / 2 + 12), Color(1, 0, 1)), 3) << "and the sky below it shows";

    Shader::SetGlobalFloat("_CurveStrength", 0.0f);
    auto* bend = world.CreateObject("Bend")->AddComponent<WorldBend>();
    bend->bendX = 40.0f;          // 0.008 per unit squared to the right: 4 units at 23 ahead
    const int nearRow = kH - 40;  // 4 ahead, where both road edges are in view
    const float nearCentre = RoadCentre(flat, nearRow);
    Frame swung = Draw();
    const float farShift = RoadCentre(swung, kH / 2 + 8) - flatCentre;
    EXPECT_GT(farShift, 15.0f) << "a positive sideways bend swings the far road right";
    EXPECT_LT(RoadCentre(swung, nearRow) - nearCentre, farShift / 4) << "close to the hero it hardly moves";
    bend->bendX = -40.0f;
    EXPECT_LT(RoadCentre(Draw(), kH / 2 + 8), flatCentre - 15.0f);
}

TEST_F(PixelsTest, TheSunLightsTheFacesTowardItAndNearerThingsHideFartherOnes) {
    settings->ambientLight = Color(0.2f, 0.2f, 0.2f);
    GameObject* sun = world.CreateObject("Sun");
    sun->AddComponent<Light>()->intensity = 0.8f;  // shining along +z, from behind the camera
    auto red = std::make_shared<Material>();
    red->SetColor(Color(1, 0, 0));
    auto blue = std::make_shared<Material>();
    blue->SetColor(Color(0, 0, 1));
    MeshHandle cube = MeshBuilder().Box({}, {2, 2, 2}).Build("cube");
    Add("near", cube, red, {0, 1.5f, 8});
    Add("far", cube, blue, {0, 1.5f, 12});
    Frame f = Draw();
    // The face toward the camera is the one toward the sun: lit in full. A box turned inside out would
    // show its unlit far side at a fifth of that.
    EXPECT_LE(Distance(f.at(kW / 2, kH / 2), Color(1, 0, 0)), 3);
}

TEST_F(PixelsTest, TransparentThingsBlendOverTheWorldBehind) {
    auto glass = std::make_shared<Material>();
    glass->SetColor(Color(1, 0, 0));
    glass->SetFloat("_Alpha", 0.5f);
    Add("glass", MeshBuilder().Box({}, {4, 1, 0.1f}).Build("pane"), glass, {0, 0.5f, 1.5f});
    Frame f = Draw();
    Pixel p = f.at(kW / 2, kH - 6);
    EXPECT_LE(Distance(p, Color(0.5f + 0.5f * kRoad.r, 0.5f * kRoad.g, 0.5f * kRoad.b)), 3);
}

TEST_F(PixelsTest, TexturedMaterialsSampleTheirPictureTheRightWayUpAndGlow) {
    // A picture red in its top row and green in its bottom row, laid on the road: the bottom of the
    // picture (texture v = 0) is the near end of the plane.
    auto picture = std::make_shared<Texture2D>(1, 2);
    picture->SetPixel(0, 0, Color(1, 0, 0));
    picture->SetPixel(0, 1, Color(0, 1, 0));
    picture->filterMode = FilterMode::Point;
    auto mat = std::make_shared<Material>();
    mat->SetTexture("_MainTex", picture);
    Add("mat", MeshBuilder().Plane({0, 0.01f, 6}, 6, 8, 1, 4).Build("mat"), mat, {});
    Frame f = Draw();
    const int nearRow = kH - 10, farRow = kH / 2 + 24;  // about 2.4 and 8 ahead
    EXPECT_LE(Distance(f.at(kW / 2, nearRow), Color(0, 1, 0)), 3);
    EXPECT_LE(Distance(f.at(kW / 2, farRow), Color(1, 0, 0)), 3);

    auto glowMap = std::make_shared<Texture2D>(1, 1);
    glowMap->SetPixel(0, 0, Color(0, 0, 0.5f));
    mat->SetTexture("_EmissionMap", glowMap);
    Frame lit = Draw();
    EXPECT_LE(Distance(lit.at(kW / 2, nearRow), Color(0, 1, 0.5f)), 3) << "the map's light is added";
}

TEST_F(PixelsTest, AnEmptyWorldIsTheCamerasBackgroundWithoutErrors) {
    World empty;
    GameObject* cam = empty.CreateObject("cam");
    cam->AddComponent<Camera>()->backgroundColor = Color(0.25f, 0.5f, 0.75f);
    renderer->Render(empty, kW, kH);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f(*window);
    EXPECT_LE(Distance(f.at(10, 10), Color(0.25f, 0.5f, 0.75f)), 2);
    renderer->Render(empty, 0, 0);  // a minimised window
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PixelsTest, AFrameMadeReadyUploadsWhatItWouldDrawAndLeavesThePictureAlone) {
    // A frame under an opaque interface is only made ready: it sends the new box to the GPU and draws
    // a triangle of each batch into a single pixel; the next frame drawn in full has nothing left to send.
    MeshBuilder b;
    b.SetColor(Color(0.9f, 0.1f, 0.1f)).Box({0, 0, 0}, {2, 2, 2});
    Add("box", b.Build("box"), std::make_shared<Material>(), {0, 1.5f, 8});
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->Prepare(world, kW, kH);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GE(renderer->stats().uploads, 2u) << "the road and the box";
    EXPECT_LE(renderer->stats().triangles, 3u * renderer->stats().drawCalls)
        << "one triangle a batch builds what the batch needs";
    Frame ready(*window);
    EXPECT_LE(Distance(ready.at(kW / 2, kH / 2), Color::black()), 2) << "the box is not drawn";
    EXPECT_LE(Distance(ready.at(kW / 2, kH - 5), Color::black()), 2) << "nor the road";
    Frame f = Draw();
    EXPECT_EQ(renderer->stats().uploads, 0u);
    EXPECT_GT(renderer->stats().triangles, 12u + 80u) << "the whole box and road";
    EXPECT_LE(Distance(f.at(kW / 2, kH / 2), Color(0.9f, 0.1f, 0.1f)), 60) << "the box, lit";
}

// Once drawn, a mesh's vertices live only in the renderer's buffers; reading the mesh again brings them
// back exactly, and a mesh that goes while the renderer holds it leaves nothing behind to give back to.
TEST_F(PixelsTest, ADrawnMeshLeavesItsVerticesToTheGpuAndGetsThemBackWhenRead) {
    MeshBuilder b;
    b.SetColor(Color(0.9f, 0.1f, 0.1f))
        .Box({0, 0, 0}, {2, 2, 2})
        .SetColor(Color::blue())
        .Sphere({0, 2, 0}, 1, 4, 6);
    MeshHandle box = b.Build("box");
    const std::vector<Vertex> vertices = box->vertices;
    const std::vector<uint32_t> indices = box->indices;
    Add("box", box, std::make_shared<Material>(), {0, 1.5f, 8});
    for (const char* name : {"gone", "copied"}) {
        MeshBuilder g;
        Add(name, g.SetColor(Color::green()).Box({0, 0, 0}, {1, 1, 1}).Build(name),
            std::make_shared<Material>(), {3, 1.5f, 8});
    }
    const Frame before = Draw();
    ASSERT_TRUE(box->handedOver());
    EXPECT_TRUE(box->vertices.empty());
    EXPECT_TRUE(box->indices.empty());
    EXPECT_EQ(box->indexCount(), indices.size()) << "the counts stay";
    EXPECT_EQ(box->triangleCount(), indices.size() / 3);

    // Merging reads it back, byte for byte, and the next frame neither uploads nor draws differently.
    MeshBuilder merged;
    merged.Merge(*box);
    EXPECT_FALSE(box->handedOver());
    ASSERT_EQ(box->vertices.size(), vertices.size());
    EXPECT_EQ(std::memcmp(box->vertices.data(), vertices.data(), vertices.size() * sizeof(Vertex)), 0);
    EXPECT_EQ(box->indices, indices);
    EXPECT_EQ(merged.vertexCount(), vertices.size());
    const Frame after = Draw();
    EXPECT_EQ(renderer->stats().uploads, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 7)
            ASSERT_LE(Distance(after.at(x, y), Color(static_cast<float>(before.at(x, y).r) / 255.0f,
                                                     static_cast<float>(before.at(x, y).g) / 255.0f,
                                                     static_cast<float>(before.at(x, y).b) / 255.0f)),
                      1)
                << x << "," << y;

    // A copy of a mesh the renderer holds is whole.
    const Mesh& held = *world.Find("copied")->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(held.handedOver());
    Mesh copy(held);
    EXPECT_EQ(copy.triangleCount(), 12u);
    EXPECT_EQ(copy.vertices.size(), 24u);
    GameObject* gone = world.Find("gone");
    ASSERT_TRUE(gone->GetComponent<MeshFilter>()->mesh->handedOver());
    world.DestroyImmediate(gone);  // the renderer holds its mesh's only copy: it has to forget it
    Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The levels made on the processor are a complete chain down to one texel, each the average of the one
// above: a 5x3 picture gives 2x1 and 1x1, and the last is the mean of the first's left 4x2 block.
TEST_F(PixelsTest, TexturesGetEveryLevelDownToOneTexel) {
    std::vector<uint8_t> px(5 * 3 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>((i * 37) % 251);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    std::vector<uint8_t> scratch;
    UploadTexture(GL_RGBA8, GL_RGBA, 5, 3, 4, px.data(), true, scratch);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    uint8_t level1[2 * 1 * 4] = {}, last[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, last);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int x, int y) {
            return static_cast<int>(px[static_cast<size_t>((y * 5 + x) * 4 + c)]);
        };
        EXPECT_EQ(level1[c], (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4) << c;
        EXPECT_EQ(last[c], (level1[c] + level1[4 + c] + level1[c] + level1[4 + c] + 2) / 4) << c;
    }
    glDeleteTextures(1, &tex);
}

namespace {
// A tiny world for the window to run: a camera over a green floor under a blue sky.
class TinySource final : public FrameSource {
public:
    TinySource() {
        GameObject* cam = world_.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetLocalPosition({0, 1, 0});
        cam->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1);
        GameObject* floor = world_.CreateObject("floor");
        floor->AddComponent<MeshFilter>(
            MeshBuilder().SetColor(kGrass).Plane({0, 0, 50}, 200, 100, 1, 10).Build("f"));
        floor->AddComponent<MeshRenderer>(std::make_shared<Material>());
    }
    World& world() override { return world_; }
    void Frame(double seconds) override {
        ++frames;
        world_.Step(seconds);
    }
    int frames = 0;

private:
    World world_;
};

struct EnvVar {
    std::string name;
    bool had;
    std::string old;
    EnvVar(const char* n, const char* value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};
}  // namespace

TEST(WindowRun, ScreenshotRunWritesThePictureWithTheFrameRateOnIt) {
    std::string path = (std::filesystem::temp_directory_path() / "bexo_window_test.png").string();
    std::filesystem::remove(path);
    Options o;
    o.screenshot = path;
    o.after = 0.0;
    o.fps = true;
    TinySource source;
    ASSERT_EQ(RunWindow(o, source), kWindowClosed);
    EXPECT_GE(source.frames, 1);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    auto at = [&](int x, int y) {
        unsigned char* p =
            png + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    EXPECT_LE(Distance(at(640, 700), kGrass), 3) << "the floor at the bottom";
    EXPECT_LE(Distance(at(640, 100), Color(0, 0, 1)), 3) << "the sky above";
    EXPECT_GT(Distance(at(9, 9), Color(0, 0, 1)), 60) << "the read-out's box in the top left corner";
    stbi_image_free(png);
    std::filesystem::remove(path);
}

TEST(WindowRun, AScreenshotThatCannotBeWrittenIsReported) {
    Options o;
    o.screenshot = "/nonexistent-folder/shot.png";
    o.after = 0.0;
    TinySource source;
    EXPECT_EQ(RunWindow(o, source), kWindowScreenshotFailed);
}

TEST(WindowRun, WithoutAnyDisplayTheCallerIsToldToRunHeadless) {
    TinySource source;
    Options o;
    {
        EnvVar driver("SDL_VIDEODRIVER", "dummy");  // no OpenGL at all
        EXPECT_EQ(RunWindow(o, source), kNoWindow);
    }
    {
        // No X, no Wayland: SDL would quietly draw into memory, and the game would run unseen for ever.
        EnvVar driver("SDL_VIDEODRIVER", nullptr), display("DISPLAY", nullptr),
            wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(RunWindow(o, source), kNoWindow);
    }
    EXPECT_EQ(source.frames, 0);
}

// The camera's vignette darkens the corners of the picture and leaves its middle as it was; switched
// off, the picture is exactly the one drawn without it. With a sky the world's and the sky's own shaders
// do it; over a plain background a pass of its own does, to the same picture. The ground starts under
// the camera, so its nearest triangles are cut at the near plane: there too the two pictures must agree,
// and so must a textured, glowing and fogged stretch of road.
TEST_F(PixelsTest, TheVignetteDarkensTheCornersOnlyWhileItIsOn) {
    auto sum = [](Pixel p) { return p.r + p.g + p.b; };
    const int cx[] = {1, kW - 2, 1, kW - 2}, cy[] = {1, 1, kH - 2, kH - 2};
    // Half see-through, across the lower left corner: blended under the vignette like the rest.
    auto glass = std::make_shared<Material>();
    glass->SetColor(Color(1, 0, 0));
    glass->SetFloat("_Alpha", 0.5f);
    Add("glass", MeshBuilder().Box({}, {4, 1, 0.1f}).Build("pane"), glass, {-1.5f, 0.5f, 1.5f});
    // A picture that glows, on the road from 10 to 40 ahead, into the fog: it is graded as it is drawn.
    auto picture = std::make_shared<Texture2D>(1, 1), glow = std::make_shared<Texture2D>(1, 1);
    picture->SetPixel(0, 0, Color(0.2f, 0.9f, 0.4f));
    glow->SetPixel(0, 0, Color(0.6f, 0, 0.3f));
    auto painted = std::make_shared<Material>();
    painted->SetTexture("_MainTex", picture);
    painted->SetTexture("_EmissionMap", glow);
    Add("painted", MeshBuilder().Plane({0, 0.01f, 25}, 6, 30, 1, 6).Build("painted"), painted, {});
    auto* fx = camera->gameObject()->AddComponent<Vignette>();
    const MaterialHandle sky = settings->skybox;
    std::vector<Frame> shaded;
    for (int withSky = 1; withSky >= 0; --withSky) {
        SCOPED_TRACE(withSky ? "with a sky" : "over a plain background");
        settings->skybox = withSky ? sky : nullptr;
        fx->SetEnabled(false);
        Frame plain = Draw();
        fx->SetEnabled(true);
        Frame on = Draw();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(sum(on.at(cx[i], cy[i])), sum(plain.at(cx[i], cy[i])) * 7 / 10);
        }
        EXPECT_NEAR(on.at(kW / 2, kH / 2).r, plain.at(kW / 2, kH / 2).r, 2) << "the middle keeps its light";
        EXPECT_LE(on.at(kW / 2, kH / 2).b, plain.at(kW / 2, kH / 2).b) << "a little warmer";
        fx->SetEnabled(false);
        Frame off = Draw();
        for (int i = 0; i < 4; ++i) {
            Pixel a = off.at(cx[i], cy[i]), p = plain.at(cx[i], cy[i]);
            EXPECT_EQ(sum(a), sum(p));
        }
        EXPECT_EQ(sum(off.at(kW / 2, kH / 2)), sum(plain.at(kW / 2, kH / 2)));
        shaded.push_back(on);
    }
    // Below the horizon the sky is the background colour, so there both ways must give one picture; a
    // strong grade and a thick fog show any colour that escaped the grade.
    fx->grade = Color(0.45f, 0.8f, 1.0f);
    settings->fogStartDistance = 0.0f;
    settings->fogEndDistance = 40.0f;
    fx->SetEnabled(true);
    for (bool withSky : {true, false}) {
        settings->skybox = withSky ? sky : nullptr;
        shaded.push_back(Draw());
    }
    for (size_t pair = 0; pair < shaded.size(); pair += 2) {
        SCOPED_TRACE(pair ? "a strong grade" : "the camera's own grade");
        for (int y = kH / 2 + 8; y < kH; y += 7)
            for (int x = 0; x < kW; x += 7) {
                const Pixel a = shaded[pair].at(x, y), c = shaded[pair + 1].at(x, y);  // with a sky, without
                ASSERT_LE(std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b), 6)
                    << x << "," << y;
            }
    }
}

// ---- particles ------------------------------------------------------------------------------------

namespace {

bool Reddish(Pixel p) {
    return p.r - std::max(p.g, p.b) > 60;
}

struct ParticlePixelsTest : PixelsTest {
    static constexpr float kTan = 0.70021f;  // of half the camera's 70 degrees

    // A still system in world space whose particles sit at `at`, `size` wide, in `color`.
    ParticleSystem* Sprites(std::vector<Vector3> at, float size, Color color,
                            ParticleSystemBlend blend = ParticleSystemBlend::Alpha) {
        auto* ps = world.CreateObject("fx")->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        ps->main.startLifetime = 100.0f;
        ps->main.startSpeed = 0.0f;
        ps->main.startSize = size;
        ps->main.startColor = color;
        ps->emission.rateOverTime = 0.0f;
        ps->shape.enabled = false;
        ps->renderer.blend = blend;
        const int n = static_cast<int>(at.size());
        ps->Emit(n);
        std::vector<Particle> p(at.size());
        ps->GetParticles(p.data(), n);
        for (size_t i = 0; i < at.size(); ++i)
            p[i].position = at[i];
        ps->SetParticles(p.data(), n);
        return ps;
    }
    // Where a point in front of the camera lands, in pixels from the top left; and how many pixels one
    // unit across is at its depth.
    static Vector3 OnScreen(Vector3 p) {
        const float perUnit = (kH / 2.0f) / (p.z * kTan);
        return {kW / 2.0f + p.x * perUnit, kH / 2.0f - (p.y - 1.5f) * perUnit, perUnit};
    }
    static Pixel At(const Frame& f, Vector3 screen) {
        return f.at(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    static int CountReddish(const Frame& f) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += Reddish(f.at(x, y));
        return n;
    }
};

}  // namespace

// Three red particles a metre wide, 5 ahead: each is a round red spot where it is, and nothing else in
// the picture turns red; the corners of its square stay clear.
TEST_F(ParticlePixelsTest, ParticlesAreRoundSpotsOfTheirColourWhereTheyAreAndNowhereElse) {
    ASSERT_EQ(CountReddish(Draw()), 0) << "nothing red without them";
    const std::vector<Vector3> at = {{-2, 1.5f, 5}, {0, 1.0f, 5}, {2, 2.5f, 5}};
    Sprites(at, 1.0f, Color::red());
    Frame f = Draw();
    EXPECT_EQ(renderer->stats().particles, 3u);
    for (Vector3 p : at) {
        const Vector3 s = OnScreen(p);
        EXPECT_LE(Distance(At(f, s), Color::red()), 3) << p.x << "," << p.y;
        const float edge = 0.3f * s.z, corner = 0.42f * s.z;  // from the centre, in pixels
        for (Vector3 d :
             {Vector3(edge, 0, 0), Vector3(-edge, 0, 0), Vector3(0, edge, 0), Vector3(0, -edge, 0)})
            EXPECT_TRUE(Reddish(At(f, s + d))) << "red out toward the edge of its circle";
        for (Vector3 d : {Vector3(corner, corner, 0), Vector3(-corner, -corner, 0)})
            EXPECT_FALSE(Reddish(At(f, s + d))) << "clear in the corners of its square";
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (!Reddish(f.at(x, y))) continue;
            bool near = false;
            for (Vector3 p : at) {
                const Vector3 s = OnScreen(p);
                near |= std::hypot(static_cast<float>(x) + 0.5f - s.x, static_cast<float>(y) + 0.5f - s.y) <=
                        0.5f * s.z + 1.5f;
            }
            EXPECT_TRUE(near) << "a red pixel away from every particle at " << x << "," << y;
        }
}

// The same red particles, drawn over the road by each blend, with and without a picture of their own;
// the picture fills the whole square.
TEST_F(ParticlePixelsTest, BlendsAndTexturesGiveTheRightColourOverTheRoad) {
    auto green = std::make_shared<Texture2D>(1, 1);
    green->SetPixel(0, 0, Color(0, 1, 0));
    struct Case {
        const char* name;
        ParticleSystemBlend blend;
        Color color;
        bool textured;
        Color expected;
    } cases[] = {
        {"laid over", ParticleSystemBlend::Alpha, Color::red(), false, Color::red()},
        {"half see-through", ParticleSystemBlend::Alpha, Color(1, 0, 0, 0.5f), false,
         Color(0.5f + 0.5f * kRoad.r, 0.5f * kRoad.g, 0.5f * kRoad.b)},
        {"added", ParticleSystemBlend::Additive, Color(0.5f, 0, 0), false,
         Color(0.5f + kRoad.r, kRoad.g, kRoad.b)},
        {"added at half", ParticleSystemBlend::Additive, Color(1, 0, 0, 0.5f), false,
         Color(0.5f + kRoad.r, kRoad.g, kRoad.b)},
        {"textured", ParticleSystemBlend::Alpha, Color::white(), true, Color(0, 1, 0)},
    };
    const Vector3 at(0, 0.3f, 3);  // low over the road, clear of fog
    const Vector3 s = OnScreen(at);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Sprites({at}, 0.5f, c.color, c.blend);
        if (c.textured) ps->renderer.texture = green;
        Frame f = Draw();
        EXPECT_LE(Distance(At(f, s), c.expected), 3);
        const float k = 0.2f * s.z;  // into a corner of its square, 0.5 wide
        const Pixel corner = At(f, {s.x + k, s.y + k, 0});
        EXPECT_EQ(Distance(corner, c.expected) <= 3, c.textured) << "only a picture fills the corners";
        world.DestroyImmediate(ps->gameObject());
    }
}

// A wall 4 ahead hides a particle 6 ahead; one 3 ahead shows in front of it, and one resting on the
// road is not cut off where it dips into it. A near particle writes no depth: one behind it still shows
// through its clear corners, though drawn after it.
TEST_F(ParticlePixelsTest, TheWorldHidesParticlesBehindItAndParticlesHideNothing) {
    auto grey = std::make_shared<Material>();
    grey->SetColor(Color(0.5f, 0.5f, 0.5f));
    Add("wall", MeshBuilder().Box({}, {1.2f, 3, 0.2f}).Build("wall"), grey, {0, 1.5f, 4});
    const Vector3 hidden(0, 1.5f, 6), shown(0, 0.5f, 3), resting(-1.5f, 0.1f, 4);
    Sprites({hidden, shown}, 0.5f, Color::red());
    Sprites({resting}, 0.6f, Color::red());
    Frame f = Draw();
    EXPECT_LE(Distance(At(f, OnScreen(hidden)), Color(0.5f, 0.5f, 0.5f)), 3) << "behind the wall";
    EXPECT_LE(Distance(At(f, OnScreen(shown)), Color::red()), 3) << "before it";
    const Vector3 r = OnScreen(resting);
    EXPECT_TRUE(Reddish(At(f, {r.x, r.y + 0.3f * 0.6f * r.z, 0}))) << "on the road, below its surface";

    // The far one lands on the near one's corner; drawn second, it blends over whatever is there.
    const Vector3 nearOne(-2, 2.5f, 5);
    const Vector3 c = OnScreen(nearOne);
    const float k = 0.42f * c.z;  // the near square's corner, in pixels
    const float farZ = 10.0f;
    const Vector3 farOne((c.x + k - kW / 2.0f) / ((kH / 2.0f) / (farZ * kTan)),
                         1.5f - (c.y + k - kH / 2.0f) / ((kH / 2.0f) / (farZ * kTan)), farZ);
    ParticleSystem* pair = Sprites({nearOne, farOne}, 1.0f, Color::blue());
    Particle p[2];
    pair->GetParticles(p, 2);
    p[1].startColor = Color::red();
    pair->SetParticles(p, 2);
    EXPECT_LE(Distance(At(Draw(), OnScreen(farOne)), Color::red()), 3);
}

// Switched off in any of these ways, a system draws nothing; and frames with particles in flight make
// no allocation once warm.
TEST_F(ParticlePixelsTest, ASystemSwitchedOffDrawsNothingAndSteadyFramesDoNotAllocate) {
    struct Case {
        const char* name;
        void (*off)(ParticleSystem*);
    } cases[] = {
        {"disabled", [](ParticleSystem* ps) { ps->SetEnabled(false); }},
        {"object deactivated", [](ParticleSystem* ps) { ps->gameObject()->SetActive(false); }},
        {"stopped and cleared",
         [](ParticleSystem* ps) { ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear); }},
    };
    const uint32_t worldCalls = (Draw(), renderer->stats().drawCalls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Sprites({{0, 1.5f, 5}, {1, 1, 5}}, 1.0f, Color::red());
        ASSERT_GT(CountReddish(Draw()), 0);
        c.off(ps);
        EXPECT_EQ(CountReddish(Draw()), 0);
        EXPECT_EQ(renderer->stats().particles, 0u);
        world.DestroyImmediate(ps->gameObject());
    }

    // A fountain of red and one of added orange, born and dying every frame.
    for (ParticleSystemBlend blend : {ParticleSystemBlend::Alpha, ParticleSystemBlend::Additive}) {
        ParticleSystem* ps =
            Sprites({}, 0.3f, blend == ParticleSystemBlend::Alpha ? Color::red() : Color(1, 0.5f, 0), blend);
        ps->transform()->SetLocalPosition({0, 0.5f, 6});
        ps->main.startLifetime = 0.5f;
        ps->main.startSpeed = 2.0f;
        ps->shape.enabled = true;
        ps->emission.rateOverTime = 200.0f;
        ps->Play();
    }
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0 / 60.0);
        renderer->Render(world, kW, kH);
    }
    const uint64_t before = HeapAllocationCount();
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0 / 60.0);
        renderer->Render(world, kW, kH);
    }
    EXPECT_EQ(HeapAllocationCount(), before);
    EXPECT_GT(renderer->stats().particles, 150u);
    EXPECT_EQ(renderer->stats().drawCalls, worldCalls + 2u) << "one call for each blend";
    EXPECT_GT(CountReddish(Frame(*window)), 0);
}

// 60 ahead, with fog from 20 to 120, a particle is 40% of the way into the fog: a blended one takes on
// that much of the fog's colour, an added one adds that much less. 40 ahead with the road bent down by 8
// units there, a particle 8 units up lands on the straight road's horizon.
TEST_F(ParticlePixelsTest, ParticlesAreFoggedAndBentLikeTheWorld) {
    const Vector3 at(0, 0.5f, 60);
    const Vector3 s = OnScreen(at);
    const Pixel base = At(Draw(), s);
    for (ParticleSystemBlend blend : {ParticleSystemBlend::Alpha, ParticleSystemBlend::Additive}) {
        ParticleSystem* ps = Sprites({at}, 12.0f, Color::red(), blend);
        const Pixel p = At(Draw(), s);
        if (blend == ParticleSystemBlend::Alpha) {
            EXPECT_LE(Distance(p, Color(0.6f + 0.4f * kFog.r, 0.4f * kFog.g, 0.4f * kFog.b)), 3);
        } else {
            EXPECT_NEAR(p.r, std::min(255, base.r + 153), 3);
            EXPECT_NEAR(p.g, base.g, 2);
            EXPECT_NEAR(p.b, base.b, 2);
        }
        world.DestroyImmediate(ps->gameObject());
    }

    settings->fog = false;
    const Vector3 up(0, 9.5f, 40), horizon(0, 1.5f, 40);
    Sprites({up}, 3.0f, Color::red());
    EXPECT_FALSE(Reddish(At(Draw(), OnScreen(horizon)))) << "straight, it is high in the sky";
    Shader::SetGlobalFloat("_CurveStrength", 0.1f);  // 0.005 per unit squared: 8 units down at 40 ahead
    Frame bent = Draw();
    EXPECT_LE(Distance(At(bent, OnScreen(horizon)), Color::red()), 3);
    EXPECT_FALSE(Reddish(At(bent, OnScreen(up))));
}

// A particle in a corner is darkened by the camera's vignette as the world there is, with a sky or
// without one.
TEST_F(ParticlePixelsTest, TheVignetteDarkensParticlesInTheCorners) {
    const Vector3 corner = {(kW - 3 - kW / 2.0f) / 25.713f, 1.5f + (kH / 2.0f - 2) / 25.713f, 5};  // 5 ahead
    Sprites({corner}, 1.5f, Color::red());
    auto* fx = camera->gameObject()->AddComponent<Vignette>();
    for (int withSky = 1; withSky >= 0; --withSky) {
        SCOPED_TRACE(withSky ? "with a sky" : "over a plain background");
        if (!withSky) settings->skybox = nullptr;
        fx->SetEnabled(false);
        const Pixel plain = At(Draw(), OnScreen(corner));
        fx->SetEnabled(true);
        const Pixel on = At(Draw(), OnScreen(corner));
        EXPECT_LE(Distance(plain, Color::red()), 3);
        EXPECT_LT(on.r, plain.r * 7 / 10);
        EXPECT_TRUE(Reddish(on));
    }
}
