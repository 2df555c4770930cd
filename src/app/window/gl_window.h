// The game's SDL window with its OpenGL context (3.3 core, else ES 3.0), a frame limiter that holds a
// steady rate without vsync, and the screenshot writer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bexo {

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow() { Close(); }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    /// Starts SDL's video and opens a resizable, high-DPI aware window with a current GL context and
    /// vsync off. False with a one-line reason when no display, window or context can be had.
    bool Open(const char* title, int width, int height, std::string* error);
    void Close();
    bool isOpen() const { return context_ != nullptr; }

    SDL_Window* window() const { return window_; }
    /// Makes this window's context the current one again (after another window took it).
    void MakeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }
    /// Size in screen points (what mouse events use) and in pixels (what is drawn).
    void PointSize(int& w, int& h) const;
    void PixelSize(int& w, int& h) const;
    /// Dots per inch of the display the window is on; when the system cannot tell, 96 per point.
    float Dpi() const;
    const char* videoDriver() const;
    void Swap();

    /// The frame drawn so far (before Swap), rows from the top.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
};

/// Writes RGBA rows from the top as a PNG; false with a one-line reason.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error);

/// Paces a loop at a fixed rate: each Wait returns one period after the previous one, asleep until then
/// (an absolute deadline on the monotonic clock, so the processor is free while it waits); after a frame
/// that ran long it starts afresh rather than rush.
class FrameLimiter {
public:
    explicit FrameLimiter(double fps);
    void Wait();
    /// Nanoseconds on the clock the limiter keeps its beat by.
    static int64_t NowNs();

private:
    int64_t period_;
    int64_t last_ = 0;  // when the previous Wait returned
};

/// On a software rasteriser (Mesa's llvmpipe), asks for `threads` rasteriser threads unless the user
/// has chosen a number (LP_NUM_THREADS) already; it must run before the GL context is made. Returns the
/// number asked for, or 0 when the user's choice stands.
int LimitSoftwareRasterThreads(int threads);
/// Processors this process may run on (its affinity, as `taskset` sets it).
int UsableCores();
/// How many rasteriser threads help at most on a machine with `cores` processors to run on: one more
/// than the processors, up to sixteen.
int RasterThreadsFor(int cores);

}  // namespace bexo
