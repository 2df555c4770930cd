// The frame-rate read-out of `bexo --fps`: a line of small text in the top left corner, drawn from a
// strip of glyphs made once at start, so a frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>

namespace bexo {

class FpsOverlay {
public:
    FpsOverlay() = default;
    ~FpsOverlay();
    FpsOverlay(const FpsOverlay&) = delete;
    FpsOverlay& operator=(const FpsOverlay&) = delete;

    /// Needs the window's GL context current. False, with a one-line reason, when no font can be
    /// opened; the game then runs without the read-out.
    bool Init(int pixelHeight, std::string* error);
    /// Counts one frame that took `seconds`; the text changes twice a second.
    void Frame(double seconds);
    /// Draws over whatever is in the frame buffer.
    void Draw(int width, int height);
    const char* text() const { return text_; }

    /// The fonts tried, in order.
    static const char* const kFontPaths[2];

private:
    void Layout();

    static constexpr int kMaxChars = 40;
    static constexpr const char* kGlyphs = "0123456789. fpsm/";
    unsigned tex_ = 0, vao_ = 0, vbo_ = 0, program_ = 0;
    int posLoc_ = -1, colorLoc_ = -1;
    int atlasW_ = 0, atlasH_ = 0;
    float glyphX_[18] = {}, glyphW_[18] = {};
    char text_[kMaxChars] = "";
    float verts_[(kMaxChars + 1) * 6 * 4] = {};
    int vertCount_ = 0;
    bool dirty_ = true;
    double acc_ = 0.0, worst_ = 0.0;
    int frames_ = 0;
};

}  // namespace bexo
