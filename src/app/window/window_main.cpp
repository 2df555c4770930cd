#include "app/window/window_main.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/window/fps_overlay.h"
#include "app/window/frame_meter.h"
#include "app/window/gamepads.h"
#include "app/window/gl_window.h"
#include "app/window/input_mapping.h"
#include "content/loader_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_overlay.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "game/core/game_manager.h"

namespace bexo {

namespace {
constexpr double kFps = 60.0;

double Seconds(uint64_t from, uint64_t to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// SDL quietly falls back to drawing into memory when there is no display at all; a game nobody can see
// that runs until killed is worse than the headless run the caller falls back to.
bool InvisibleDriver(const GlWindow& w, const Options& o) {
    const char* drv = w.videoDriver();
    if (std::strcmp(drv, "offscreen") != 0 && std::strcmp(drv, "dummy") != 0) return false;
    if (!o.screenshot.empty()) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !(asked && std::strcmp(asked, drv) == 0);
}
}  // namespace

int RunWindow(const Options& options, FrameSource& source) {
    const uint64_t launch = SDL_GetPerformanceCounter();
    // llvmpipe starts a rasteriser thread per processor of the machine, even for a process kept to a
    // few of them (taskset); ask for the number that helps on the processors this one may use.
    LimitSoftwareRasterThreads(RasterThreadsFor(UsableCores()));
    GlWindow window;
    std::string error;
    if (!window.Open("Valiant Bexo", 1280, 720, &error)) {
        std::fprintf(stderr, "bexo: no game window: %s\n", error.c_str());
        return kNoWindow;
    }
    if (InvisibleDriver(window, options)) {
        std::fprintf(stderr, "bexo: no display to show the game window on (SDL's '%s' driver only)\n",
                     window.videoDriver());
        return kNoWindow;
    }
    std::unique_ptr<Renderer> renderer = CreateGlRenderer(&error);
    if (!renderer) {
        std::fprintf(stderr, "bexo: no game window: %s\n", error.c_str());
        return kNoWindow;
    }
    // Without its shader the game still runs, with the world and no interface over it.
    std::unique_ptr<UiOverlay> ui = CreateGlUiOverlay(&error);
    if (!ui) std::fprintf(stderr, "bexo: no interface drawn: %s\n", error.c_str());
    FpsOverlay overlay;
    bool showFps = false;
    if (options.fps) {
        int pw, ph, px, py;
        window.PointSize(pw, ph);
        window.PixelSize(px, py);
        int scale = pw > 0 ? std::max(1, px / pw) : 1;
        showFps = overlay.Init(16 * scale, &error);
        if (!showFps) std::fprintf(stderr, "bexo: %s\n", error.c_str());
    }
    if (!source.Begin(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kSourceFailed;
    }
    Gamepads pads;
    pads.Start();
    InputMapper mapper;
    FrameLimiter limiter(kFps);
    FrameMeter meter(options.measure);

    int pointW = 0, pointH = 0, pixelW = 0, pixelH = 0;
    std::vector<uint8_t> shot;
    const uint64_t first = SDL_GetPerformanceCounter();
    uint64_t crashedAt = 0;  // when the hero first crashed, for --after-crash
    uint64_t previous = first;
    bool firstFrame = true, menuShown = false;
    // The time between two frames' starts is the earlier frame's: it is counted with that frame's parts.
    FrameParts lastParts;
    RenderStats lastStats;
    bool worldHidden = false;  // the last frame's world was only made ready, under a cover
    World* shown = nullptr;

    while (true) {
        World& world = source.world();
        if (&world != shown) {
            // The loader has handed over to the game: tell the game's world about the window.
            shown = &world;
            world.input.SetFocus(true);
            pointW = -1;
        }
        int pw, ph, px, py;
        window.PointSize(pw, ph);
        window.PixelSize(px, py);
        if (pw != pointW || ph != pointH || px != pixelW || py != pixelH) {
            pointW = pw, pointH = ph, pixelW = px, pixelH = py;
            mapper.SetWindow(pointW, pointH, pixelW, pixelH);
            world.input.SetScreen(pixelW, pixelH, window.Dpi());
        }

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return kWindowClosed;
            // Another display may have another density: look again next frame.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) pointW = -1;
            pads.Handle(e);
            InputMapper::ApplyText(e, EventSystem::Of(world));
            mapper.Apply(e, world.input);
        }

        uint64_t now = SDL_GetPerformanceCounter();
        double dt = firstFrame ? 1.0 / kFps : Seconds(previous, now);
        previous = now;
        meter.WorldDrawn(!worldHidden);
        if (meter.on() && !firstFrame && meter.Frame(dt, lastStats, lastParts)) {
            meter.Print(stdout, renderer->name());
            return kWindowClosed;
        }
        if (meter.on()) source.HoldAutopilot(meter.capped());
        source.Frame(dt);
        if (source.world().quitRequested) return kWindowClosed;  // the home screen's Quit
        const uint64_t stepped = SDL_GetPerformanceCounter();
        // Under an interface that covers the whole screen the world is only made ready, not drawn.
        const bool hidden = ui && ui->HidesWorld(source.world(), pixelW, pixelH);
        if (hidden)
            renderer->Prepare(source.world(), pixelW, pixelH);
        else
            renderer->Render(source.world(), pixelW, pixelH);
        worldHidden = hidden;
        const uint64_t drawn = SDL_GetPerformanceCounter();
        if (ui) ui->Render(source.world(), pixelW, pixelH);
        if (showFps) {
            overlay.Frame(dt);
            overlay.Draw(pixelW, pixelH);
        }
        const uint64_t overlaid = SDL_GetPerformanceCounter();

        if (options.afterCrash >= 0.0 && crashedAt == 0 && GameManager::State() == GameState::Dead)
            crashedAt = SDL_GetPerformanceCounter();
        const bool shotDue =
            options.afterCrash >= 0.0
                ? crashedAt != 0 && Seconds(crashedAt, SDL_GetPerformanceCounter()) >= options.afterCrash
                : Seconds(first, SDL_GetPerformanceCounter()) >= options.after;
        if (!options.screenshot.empty() && shotDue) {
            int w = 0, h = 0;
            error.clear();
            if (!window.ReadPixels(shot, w, h) || !WritePng(options.screenshot, shot, w, h, &error)) {
                std::fprintf(stderr, "bexo: screenshot not saved: %s\n",
                             error.empty() ? "the frame could not be read back" : error.c_str());
                return kWindowScreenshotFailed;
            }
            std::fprintf(stderr, "bexo: screenshot %s (%dx%d) after %.2f s\n", options.screenshot.c_str(), w,
                         h, Seconds(first, SDL_GetPerformanceCounter()));
            return kWindowClosed;
        }

        window.Swap();
        const uint64_t swapped = SDL_GetPerformanceCounter();
        if (firstFrame && options.fps)
            std::fprintf(stderr, "bexo: first frame %.0f ms after the window was asked for (%s)\n",
                         Seconds(launch, swapped) * 1000.0, renderer->name());
        if (firstFrame && meter.on()) meter.FirstFrame(FrameMeter::ProcessAge());
        if (!menuShown && !source.loading()) {
            menuShown = true;
            if (options.fps)
                std::fprintf(stderr, "bexo: game on screen %.0f ms after the window was asked for\n",
                             Seconds(launch, swapped) * 1000.0);
            if (meter.on()) meter.MenuUsable(FrameMeter::ProcessAge());
        }
        firstFrame = false;
        lastParts = {static_cast<float>(Seconds(now, stepped) * 1000.0),
                     static_cast<float>(Seconds(stepped, drawn) * 1000.0),
                     static_cast<float>(Seconds(drawn, overlaid) * 1000.0),
                     static_cast<float>(Seconds(overlaid, swapped) * 1000.0)};
        lastStats = renderer->stats();
        if (!meter.on() || meter.capped()) limiter.Wait();
    }
}

SessionSource::SessionSource(const Options& options) : options_(options) {}
SessionSource::~SessionSource() = default;

bool SessionSource::Begin(std::string* error) {
    session_ = GameSession::Open(options_, true, error);
    if (!session_) return false;
    loader_ = std::make_unique<World>();
    autoload_ = content::BuildLoaderScene(*loader_, session_->world());
    return true;
}

World& SessionSource::world() {
    return loader_ ? *loader_ : session_->world();
}

void SessionSource::Frame(double realSeconds) {
    if (loader_) {
        // The frame after the last part was built (and shown at 100 %) is the game's first.
        if (!autoload_->isDone()) {
            loader_->Step(realSeconds);
            return;
        }
        autoload_ = nullptr;
        loader_.reset();
        session_->SceneBuilt();
        // What the loading used and let go of (the builders' scratch, the loader's own scene) goes back to
        // the system rather than staying resident for the whole session.
        malloc_trim(0);
    }
    session_->Frame(realSeconds);
}

int RunWindowed(const Options& options, SessionSource& source) {
    if (options.measure > 0 || options.autoplay) {
        PilotedSource piloted(source, options.seed);
        return RunWindow(options, piloted);
    }
    return RunWindow(options, source);
}

}  // namespace bexo
