// Frame times of the road as the player sees it: eleven blocks laid out ahead, the hero weaving, the road
// streaming toward him, drawn by the OpenGL backend in a real window as fast as it will go. Prints the
// start-up time, median and 99th percentile frame times, processor time and heap allocations per
// frame; can save a screenshot.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" taskset -c 0,1 env LP_NUM_THREADS=2 ./bench_render
//   ./bench_render --theme 3 --screenshot night.png --shot-after 2
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "app/window/frame_meter.h"
#include "app/window/gl_window.h"
#include "content/look/look.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"

using namespace bexo;

namespace {

// Set during static initialisation, before main is entered, so the start-up figure also covers
// argument parsing.
const auto kMainStart = std::chrono::steady_clock::now();

// Moves the blocks toward negative z and recycles them, so a fixed set makes an endless road. A
// block that falls behind -1.5 block sizes jumps ahead by the length of the whole set: with 11
// blocks it reappears near 9.5.
class Scroll : public Component {
public:
    // Their number sets the wrap distance, so the list must hold the full, evenly spaced set
    // before the first Update.
    std::vector<Ref<Transform>> blocks;
    float speed = 16.0f;
    void Update() override {
        const float span = look::kBlockSize * static_cast<float>(blocks.size());
        for (auto& b : blocks) {
            Vector3 p = b->localPosition();
            p.z -= speed * Time::deltaTime();
            // Adding the span, not assigning a fixed position, keeps the overshoot of this step,
            // so the gaps between blocks stay the same.
            if (p.z < -1.5f * look::kBlockSize) p.z += span;
            b->SetLocalPosition(p);
        }
    }
};

// Swings the player along a sine and turns him by the matching cosine, the sine's rate of change:
// yaw and roll peak as he crosses the centre and vanish at the ends, 1.2 units out.
class Weave : public Component {
public:
    Ref<Transform> rig;
    void Update() override {
        float t = Time::time();
        float x = 1.2f * std::sin(t * 0.8f);
        transform()->SetLocalPosition({x, 0.0f, 0.0f});
        transform()->SetLocalRotation(
            Quaternion::Euler(0, 8.0f * std::cos(t * 0.8f), -10.0f * std::cos(t * 0.8f)));
        // The rig follows at 0.6 of the player's offset, at most 0.72 units against his 1.2, so he
        // shifts within the picture.
        if (rig) rig->SetLocalPosition({x * 0.6f, 0.0f, 0.0f});
    }
};

struct Args {
    int theme = -1;  // -1: every theme in turn along the road
    double seconds = 8.0;
    int frames = 0;  // stop after this many frames instead (for instruction counts under valgrind)
    int width = 1280, height = 720;
    int blocks = 11;
    float curve = 0.01f;  // "_CurveStrength", as the game's curver sets it
    float fogEnd = 0.0f;  // 0: the theme's own; larger shows (and draws) more of the road
    bool sky = true;      // the sky's gradient; without it the sky is the clear colour
    bool hero = true;
    std::string keep;    // draw only the scenery parts of this name ("Road", "Building"...)
    bool probe = false;  // add a stand-in for the toolchain's probe: 200 road tiles and 1800 boxes
    std::string screenshot;
    double shotAfter = 1.5;  // seconds of game time
};

const char* const kUsage =
    "usage: bench_render [--theme 0..3] [--seconds S | --frames N] [--size WxH] [--blocks N]\n"
    "                    [--curve C] [--fog-end D] [--no-sky] [--no-hero] [--keep PART] [--probe]\n"
    "                    [--screenshot FILE.png [--shot-after S]]\n";

// Fills the arguments and returns false after printing the usage text. An option that lacks its
// value fails its own test, matches none of the later names and ends in the same branch as an
// unknown option.
bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Steps the loop's own index, so a value is not read again as an option: for "--theme 3",
        // i goes from 1 to 2 here and the loop moves on to 3.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (k == "--theme" && (v = next()))
            a.theme = std::atoi(v);
        else if (k == "--seconds" && (v = next()))
            a.seconds = std::atof(v);
        else if (k == "--frames" && (v = next()))
            a.frames = std::atoi(v);
        else if (k == "--size" && (v = next()))
            std::sscanf(v, "%dx%d", &a.width, &a.height);
        else if (k == "--blocks" && (v = next()))
            a.blocks = std::max(0, std::atoi(v));
        else if (k == "--curve" && (v = next()))
            a.curve = static_cast<float>(std::atof(v));
        else if (k == "--fog-end" && (v = next()))
            a.fogEnd = static_cast<float>(std::atof(v));
        else if (k == "--no-sky")
            a.sky = false;
        else if (k == "--no-hero")
            a.hero = false;
        else if (k == "--keep" && (v = next()))
            a.keep = v;
        else if (k == "--probe")
            a.probe = true;
        else if (k == "--screenshot" && (v = next()))
            a.screenshot = v;
        else if (k == "--shot-after" && (v = next()))
            a.shotAfter = std::atof(v);
        else {
            std::fputs(kUsage, stderr);
            return false;
        }
    }
    return true;
}

// Builds everything before the first step, from fixed numbers and the arguments, without a clock
// or a random seed of its own, so runs with equal arguments ask for the same scene.
void BuildScene(World& world, const Args& args) {
    GameObject* road = world.CreateObject("Road");
    auto* scroll = road->AddComponent<Scroll>();
    for (int i = 0; i < args.blocks; ++i) {
        GameObject* block = world.CreateObject("Block", road->transform());
        // Block 0 starts one block behind the origin, so there is road at the player's back from
        // the first frame.
        block->transform()->SetLocalPosition({0, 0, look::kBlockSize * static_cast<float>(i - 1)});
        // Without a chosen theme, three blocks in a row share one: blocks 0 to 2 take theme 0,
        // blocks 3 to 5 theme 1, wrapping at the theme count.
        auto theme = static_cast<look::Theme>(args.theme >= 0 ? args.theme : (i / 3) % look::kThemeCount);
        GameObject* look = look::BuildRoadBlock(block->transform(), theme, static_cast<uint32_t>(i * 7 + 3));
        // Only the direct children of the built block are compared by name. The others are
        // switched off, not destroyed, and a name that matches none hides them all.
        if (!args.keep.empty())
            for (Transform* part : look->transform()->children())
                if (part->gameObject()->name != args.keep) part->gameObject()->SetActive(false);
        scroll->blocks.emplace_back(block->transform());
    }
    // The probe comes on top of the normal road; --blocks 0 leaves it alone with the player. Its
    // objects share two meshes and one material.
    if (args.probe) {
        MeshBuilder b;
        auto tile = b.SetColor(Color(0.35f, 0.35f, 0.38f)).Plane({0, 0, 0}, 5.0f, 2.5f, 1, 1).Build("Tile");
        auto box = b.SetColor(Color(0.8f, 0.4f, 0.2f)).Box({0, 0.5f, 0}, {1, 1, 1}).Build("Box");
        auto mat = std::make_shared<Material>();
        GameObject* root = world.CreateObject("Probe");
        // A second Scroll, since the wrap distance depends on the list: these ten blocks wrap by
        // ten block sizes, whatever --blocks says.
        auto* probeScroll = root->AddComponent<Scroll>();
        uint32_t seed = 12345;
        // A linear congruential generator, wrapping modulo 2^32. The top 24 bits fit a float
        // exactly, so the result stays below 1. The first draw from this seed is about 0.020,
        // which makes the first box about 0.308 in size.
        auto rnd = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 10; ++i) {
            GameObject* block = world.CreateObject("Block", root->transform());
            block->transform()->SetLocalPosition({0, 0, look::kBlockSize * static_cast<float>(i - 1)});
            probeScroll->blocks.emplace_back(block->transform());
            for (int t = 0; t < 20; ++t) {
                GameObject* go = world.CreateObject("Tile", block->transform());
                go->transform()->SetLocalPosition({0, 0, 1.25f + 1.75f * static_cast<float>(t)});
                go->AddComponent<MeshFilter>(tile);
                go->AddComponent<MeshRenderer>(mat);
            }
            for (int k = 0; k < 180; ++k) {
                GameObject* go = world.CreateObject("Box", block->transform());
                float s = 0.3f + 0.4f * rnd();
                // Braces evaluate left to right, so x takes the draw before z. Adding or
                // reordering draws changes every later box, and makes timings hard to compare with
                // earlier runs.
                go->transform()->SetLocalPosition({-2.5f + 5.0f * rnd(), 0, look::kBlockSize * rnd()});
                go->transform()->SetLocalScale({s, s, s});
                go->AddComponent<MeshFilter>(box);
                go->AddComponent<MeshRenderer>(mat);
            }
        }
    }
    // Created even with --no-hero, because Weave sits on it and also moves the camera rig.
    GameObject* player = world.CreateObject("Player");
    if (args.hero) {
        look::BuildHero(player->transform());
        look::BuildHeroShadow(player->transform());
    }
    GameObject* cam = look::BuildCameraRig();
    // The object returned must sit at least two levels deep: its grandparent is what Weave moves,
    // and that transform's local position is overwritten each frame.
    player->AddComponent<Weave>()->rig = cam->transform()->parent()->parent();
    // With mixed themes (-1) the atmosphere is that of theme 0.
    GameObject* atmosphere = look::BuildAtmosphere(static_cast<look::Theme>(std::max(args.theme, 0)));
    auto* settings = atmosphere->GetComponent<RenderSettings>();
    if (!args.sky) settings->skybox = nullptr;
    if (args.fogEnd > 0) settings->fogEndDistance = args.fogEnd;
    Shader::SetGlobalFloat(ShaderId::CurveStrength, args.curve);
}

}  // namespace

// Times each start-up phase, draws one frame outside the statistics, then loops until the time or
// frame limit or a quit event, and prints the figures. Returns 2 for bad arguments and 3 when the
// window or renderer cannot be made.
int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) return 2;

    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    auto phase = std::chrono::steady_clock::now();
    // Declared before the renderer and the world, so it is destroyed after both; the GL renderer
    // needs the window's context.
    GlWindow window;
    std::string error;
    if (!window.Open("bench_render", args.width, args.height, &error)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 3;
    }
    const double windowMs = since(phase);
    phase = std::chrono::steady_clock::now();
    auto renderer = CreateGlRenderer(&error);
    const double rendererMs = since(phase);
    if (!renderer) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 3;
    }
    phase = std::chrono::steady_clock::now();
    World world;
    BuildScene(world, args);
    const double sceneMs = since(phase);
    phase = std::chrono::steady_clock::now();

    int w = 0, h = 0;
    window.PixelSize(w, h);
    const double step = 1.0 / 60.0;  // the game's clock; frames themselves run as fast as they can
    world.Step(step);
    renderer->Render(world, w, h);
    window.Swap();
    // Waits for the GPU, so the first frame's time includes the drawing and not just the queuing
    // of commands.
    glFinish();
    const double firstFrameMs = since(phase);
    double startup = std::chrono::duration<double>(std::chrono::steady_clock::now() - kMainStart).count();
    double age = FrameMeter::ProcessAge();

    std::vector<double> frames;
    // Room for 3,000 frames a second, 24,016 entries at the default 8 seconds. The push_back below
    // falls inside the counted stretch, so a growing vector would show up as a frame's allocation.
    frames.reserve(args.frames > 0 ? static_cast<size_t>(args.frames)
                                   : static_cast<size_t>(args.seconds * 3000) + 16);
    auto last = std::chrono::steady_clock::now();
    const auto begin = last;
    const double cpuBegin = FrameMeter::ProcessorSeconds();
    double simulated = 0;
    bool shotTaken = false, quit = false;
    uint64_t allocs = 0, allocFrames = 0;
    // A frame limit replaces the time limit. The time is checked against the end of the last
    // frame, so the run overshoots by up to one frame.
    while (!quit && (args.frames > 0 ? static_cast<int>(frames.size()) < args.frames
                                     : std::chrono::duration<double>(last - begin).count() < args.seconds)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        window.PixelSize(w, h);
        // Read after the event loop, so allocations made while polling events stay out of the
        // count.
        const uint64_t allocAtStart = HeapAllocationCount();
        bool shotFrame = false;
        // Game time advances by a fixed step however long the frame took: the default screenshot
        // at 1.5 seconds comes after about 90 loop frames, on a fast or a slow machine.
        world.Step(step);
        simulated += step;
        renderer->Render(world, w, h);
        if (!args.screenshot.empty() && !shotTaken && simulated >= args.shotAfter) {
            std::vector<uint8_t> px;
            int sw, sh;
            // Set before the outcome is known, so a failed screenshot is reported once and not
            // tried again on each frame.
            shotTaken = shotFrame = true;
            if (!window.ReadPixels(px, sw, sh) || !WritePng(args.screenshot, px, sw, sh, &error))
                std::fprintf(stderr, "bench_render: screenshot: %s\n", error.c_str());
            else
                std::printf("screenshot %s (%dx%d)\n", args.screenshot.c_str(), sw, sh);
        }
        // The screenshot is read before this, as the back buffer's contents are undefined after a
        // swap.
        window.Swap();
        glFinish();  // the frame is on screen when its time is taken
        auto now = std::chrono::steady_clock::now();
        // Measured from the end of the previous frame, so event polling and a screenshot's
        // read-back count as frame time.
        frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        // Warm-up frames and the screenshot's read-back are left out of the count.
        if (frames.size() > 30 && !shotFrame) {
            // This frame is already in the list, so the first one counted is the 31st.
            allocs += HeapAllocationCount() - allocAtStart;
            ++allocFrames;
        }
    }

    // Averaged over all loop frames, warm-up included; the maximum avoids dividing by zero when
    // none ran.
    const double cpuPerFrame = (FrameMeter::ProcessorSeconds() - cpuBegin) * 1000.0 /
                               static_cast<double>(std::max<size_t>(frames.size(), 1));
    // Drops the first ten frames from the percentiles and the worst time. A run of ten or fewer
    // leaves the list empty.
    std::vector<double> sorted(frames.begin() + std::min<size_t>(frames.size(), 10), frames.end());
    std::sort(sorted.begin(), sorted.end());
    // Picks a measured value without interpolating: of 100 samples, p = 0.5 takes index 50. The
    // minimum keeps p = 1 inside the list.
    auto pct = [&](double p) {
        return sorted.empty() ? 0.0
                              : sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
    };
    const RenderStats& st = renderer->stats();
    std::printf("renderer      %s, %dx%d, %s\n", renderer->name(), w, h, window.videoDriver());
    std::printf("scene         %d blocks, %u items drawn, %u culled, %u draw calls, %llu triangles\n",
                args.blocks, st.items, st.culled, st.drawCalls,
                static_cast<unsigned long long>(st.triangles));
    std::printf("start-up      %.0f ms from main to first frame; process age then %.0f ms\n",
                startup * 1000.0, age * 1000.0);
    std::printf("              window %.0f ms, renderer %.0f ms, scene %.0f ms, first frame %.0f ms\n",
                windowMs, rendererMs, sceneMs, firstFrameMs);
    // Counts every loop frame, also the ten left out of the line below.
    std::printf("frames        %zu in %.1f s\n", frames.size(),
                std::chrono::duration<double>(last - begin).count());
    std::printf("frame time    median %.2f ms (%.0f fps), p99 %.2f ms (%.0f fps), worst %.2f ms\n", pct(0.5),
                1000.0 / pct(0.5), pct(0.99), 1000.0 / pct(0.99), sorted.empty() ? 0.0 : sorted.back());
    std::printf("processor     %.2f ms of CPU time per frame, all threads of this process\n", cpuPerFrame);
    std::printf("allocations   %llu in %llu steady frames\n", static_cast<unsigned long long>(allocs),
                static_cast<unsigned long long>(allocFrames));
    return 0;
}
