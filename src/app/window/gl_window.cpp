/*
 * Opens the game's window with an OpenGL context, reads its picture back for a PNG, and paces
 * frames. Open and Close own SDL's video subsystem, the window and the context as one set, and a
 * failed Open undoes what it had built. FrameLimiter does the pacing, because the swap interval is
 * set to 0. The functions at the end choose how many threads a software renderer may use.
 */
#include "app/window/gl_window.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bexo {

bool GlWindow::Open(const char* title, int width, int height, std::string* error) {
    // Drops an earlier window first, so Open can be called again.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;

    // 3.3 core first; ES 3.0 where that is all the driver has. The shaders serve both.
    struct Attempt {
        int profile, major, minor;
    };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    std::string reason;
    for (const Attempt& a : attempts) {
        // The attributes are global to SDL and must be set before the window is created, as they
        // decide its pixel format. The reset clears what the previous attempt asked for.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            reason = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) break;
        reason = std::string("no OpenGL 3.3 or OpenGL ES 3.0: ") + SDL_GetError();
        // The next attempt asks for another kind of context, so it needs a window of its own.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        if (error) *error = reason;
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(0);  // the game paces itself
    return true;
}

// Takes things down in reverse order of creation: context, window, subsystem. Clearing each one
// lets Close run on a half-built window or twice in a row.
void GlWindow::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void GlWindow::PointSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}

void GlWindow::PixelSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

float GlWindow::Dpi() const {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 1.0f) return ddpi;
    // Without a believable figure from the display, assume 96 per point and scale by pixels per
    // point: 2560 pixels across 1280 points give 192.
    int pw = 0, ph = 0, px = 0, py = 0;
    PointSize(pw, ph);
    PixelSize(px, py);
    return 96.0f * (pw > 0 ? static_cast<float>(px) / static_cast<float>(pw) : 1.0f);
}

const char* GlWindow::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void GlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

// Call it before Swap when reading the window's own back buffer, whose contents are undefined
// afterwards. GL hands over the bottom row first, so rows are copied in reverse: at height 720,
// row 0 comes from row 719.
bool GlWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    PixelSize(width, height);
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(height - 1 - y) * row],
                    row);
    return glGetError() == GL_NO_ERROR;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error) *error = "no picture to write";
        return false;
    }
    // Cleared so that the message below cannot report an older, unrelated error.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error)
            *error = "cannot write '" + path + "'" + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

// Nanoseconds per frame, cut down to a whole number: 60 fps gives 16666666. fps must be above 0.
FrameLimiter::FrameLimiter(double fps) : period_(static_cast<int64_t>(1e9 / fps)) {}

int64_t FrameLimiter::NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The first call only sets the start of the beat. Later, with a 10 ms period and last_ at 100 ms,
// arriving at 113 sets last_ to 110 and the next deadline stays 120, while arriving at 125
// restarts the beat from 125.
void FrameLimiter::Wait() {
    int64_t now = NowNs();
    if (last_ == 0) {
        last_ = now;
        return;
    }
    const int64_t deadline = last_ + period_;
    if (now >= deadline) {
        // A little late: keep the beat. A whole frame late: start the beat afresh rather than rush.
        last_ = now >= deadline + period_ ? now : deadline;
        return;
    }
    const timespec until{static_cast<time_t>(deadline / 1000000000),
                         static_cast<long>(deadline % 1000000000)};
    // A signal may wake the sleep early; the deadline is absolute, so sleeping again loses nothing.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    // The planned time, not the actual wake-up time, so late wake-ups do not add up to drift.
    last_ = deadline;
}

// Counts the processors this process may run on, not those of the machine: bound to 2 of 16, it
// gives 2. If the system call fails it assumes 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int RasterThreadsFor(int cores) {
    // Measured at 1280x720: on two cores three threads beat two (the game's own thread mostly waits for
    // them while a frame is drawn); on fifteen, four and eight threads were slower than one a core. The
    // driver's own default counts every processor of the machine, whatever the process may run on.
    return std::clamp(cores + 1, 2, 16);
}

// Mesa's llvmpipe reads this variable when it starts, so call this before the GL context is
// created. A value the user has already set wins, and 0 then says nothing was changed.
int LimitSoftwareRasterThreads(int threads) {
    const char* chosen = std::getenv("LP_NUM_THREADS");
    if (chosen && *chosen) return 0;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    return threads;
}

}  // namespace bexo
