// The interface font: DejaVu Sans (regular and bold) read with stb_truetype once, its glyphs baked into one
// alpha atlas at a few pixel sizes, and the metrics to lay text out at any size. Laying text out renders
// and allocates nothing, so a label whose number changes every frame costs no allocation; the atlas's
// pixels go once a texture holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bexo {

enum class FontStyle : uint8_t { Regular, Bold };

/// The next code point of UTF-8 text at byte `i`, advancing `i`; U+FFFD for a broken sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i);
/// Where the code point before byte `end` starts (the byte a backspace cuts at).
size_t PreviousCodePointStart(std::string_view s, size_t end);
/// Code points in UTF-8 text.
size_t CodePointCount(std::string_view s);

/// Whether `bytes` start like a TrueType font whose tables all lie inside them: stb_truetype trusts the
/// offsets it reads, so a cut-off file is turned away with this before it is read.
bool IsWholeFontFile(const std::string& bytes);

class Font {
public:
    /// Pixel sizes the atlas holds each glyph at; text is drawn from the smallest that is big enough.
    static constexpr int kTierCount = 5;
    static constexpr int kTierPixels[kTierCount] = {20, 32, 48, 72, 108};

    /// A glyph's picture in the atlas at one tier, in that tier's pixels.
    struct GlyphImage {
        uint16_t x = 0, y = 0, w = 0, h = 0;  // in the atlas, rows from the top
        int16_t left = 0;                     // from the pen to the picture's left edge
        int16_t top = 0;                      // from the baseline up to the picture's top edge
    };

    /// The game's font of that style, loaded the first time it is asked for (from the game's assets,
    /// else the system's DejaVu). Null when no file opens; that is said once, in one line, and the
    /// interface then runs without text.
    static const Font* Get(FontStyle style);
    /// Starts loading both styles on a thread of its own, so that the first frame with text need not wait
    /// for them; Get takes what it loaded, waiting for it if need be.
    static void Preload();
    /// Replaces the files tried for a style (tests); the next Get loads again.
    static void SetSearchPaths(FontStyle style, std::vector<std::string> paths);
    static const std::vector<std::string>& SearchPaths(FontStyle style);

    /// Loads one file; null with a one-line reason.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error);

    // Layout, for text `px` pixels to the em.
    float Ascent(float px) const { return ascent_ * px; }
    float Descent(float px) const { return descent_ * px; }  // below the baseline, positive
    float LineHeight(float px) const { return lineSkip_ * px; }
    float Advance(uint32_t cp, float px) const;
    float Kerning(uint32_t previous, uint32_t cp, float px) const;
    /// Width of one line of text (up to the first line break).
    float Measure(std::string_view utf8, float px) const;

    /// The tier to draw `px`-pixel text from.
    static int TierFor(float px);
    /// The picture of a code point (a stand-in for one the font lacks); null for one with no ink. It is
    /// the tier's own, else the largest smaller tier's that has one: `drawnTier` says which.
    const GlyphImage* Image(uint32_t cp, int tier, int* drawnTier = nullptr) const;

    /// One byte of coverage per pixel, rows from the top. Baked again from the font's file when it was
    /// let go of (the same file bakes the same atlas).
    const std::vector<uint8_t>& atlas() const;
    /// Lets the atlas's pixels go, once a texture holds them: a megabyte or two a style, on the processor,
    /// that nothing reads again unless another texture is to be filled from them.
    void ReleaseAtlas() const;
    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    const std::string& path() const { return path_; }
    /// Unique to this load, for caches keyed by font.
    uint32_t serial() const { return serial_; }
    /// Milliseconds the load took.
    double loadMs() const { return loadMs_; }

private:
    Font() = default;
    struct Glyph {
        uint32_t cp = 0;
        float advance = 0;  // in ems
        GlyphImage image[kTierCount];
    };
    int IndexOf(uint32_t cp) const;

    std::string path_;
    float ascent_ = 0, descent_ = 0, lineSkip_ = 0;  // in ems
    std::vector<Glyph> glyphs_;
    int16_t latin_[256];                  // glyph index of code points below 256, or -1
    std::vector<uint32_t> extra_;         // sorted code points above 255 ...
    std::vector<int16_t> extraIndex_;     // ... and their glyph indices
    int fallback_ = -1;                   // '?'
    std::vector<float> kerning_;          // printable ASCII pairs, in ems
    mutable std::vector<uint8_t> atlas_;  // empty once let go of
    int atlasW_ = 0, atlasH_ = 0;
    double loadMs_ = 0;
    uint32_t serial_ = 0;
};

}  // namespace bexo
