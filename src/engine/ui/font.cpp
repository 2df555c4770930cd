#include "engine/ui/font.h"

#include <SDL.h>
#include <stb_truetype.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace bexo {

uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const int extra = (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xe ? 2 : (b0 >> 3) == 0x1e ? 3 : -1;
    if (extra < 0) {
        ++i;
        return 0xfffd;
    }
    uint32_t cp = b0 & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const size_t at = i + static_cast<size_t>(k);
        if (at >= s.size() || (static_cast<uint8_t>(s[at]) & 0xc0) != 0x80) {
            i = at;
            return 0xfffd;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(s[at]) & 0x3fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

size_t PreviousCodePointStart(std::string_view s, size_t end) {
    if (end == 0) return 0;
    size_t i = end - 1;
    // Continuation bytes belong to the lead byte before them; at most three of them.
    for (int k = 0; k < 3 && i > 0 && (static_cast<uint8_t>(s[i]) & 0xc0) == 0x80; ++k)
        --i;
    return i;
}

size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        NextCodePoint(s, i);
    return n;
}

namespace {

// Big-endian numbers in a font file; 0 past its end.
uint32_t ReadU16(const std::string& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}
uint32_t ReadU32(const std::string& b, size_t at) {
    return ReadU16(b, at) << 16 | ReadU16(b, at + 2);
}

}  // namespace

bool IsWholeFontFile(const std::string& bytes) {
    // 16 bytes hold a font's or a collection's header, all the font reader looks at to find the font.
    if (bytes.size() < 16) return false;
    const int offset = stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(bytes.data()), 0);
    if (offset < 0) return false;
    const auto font = static_cast<size_t>(offset);
    if (font + 12 > bytes.size()) return false;
    const size_t tables = ReadU16(bytes, font + 4);
    if (tables == 0 || font + 12 + 16 * tables > bytes.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = font + 12 + 16 * i;
        if (uint64_t{ReadU32(bytes, entry + 8)} + ReadU32(bytes, entry + 12) > bytes.size()) return false;
    }
    return true;
}

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPad = 2;  // empty pixels round each picture, so filtering never picks up a neighbour
constexpr int kRef = Font::kTierPixels[Font::kTierCount - 1];  // metrics are read at the largest tier
// From this tier up, the accented letters and Latin-1 signs are left out: the game's own texts are
// ASCII and a few signs, and these tiers hold most of the atlas's pixels. A large letter from outside
// them is drawn from the largest smaller tier that has it.
constexpr int kFirstPlainTier = 3;

bool InEveryTier(uint32_t cp) {
    return cp < 127 || cp > 255;
}

// Printable ASCII, Latin-1, and the few signs the game's texts use beyond them.
std::vector<uint32_t> CodePoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c)
        cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201cu, 0x201du, 0x2022u, 0x2026u, 0x20acu,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2665u, 0xfffdu})
        cps.push_back(c);
    return cps;
}

struct Picture {
    int glyph = 0, tier = 0;
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;
};

// Sizes are worked out in fixed point: a font's units times a 16.16 scale (64ths of a pixel per em over
// units per em) give 64ths of a pixel, rounded half away from zero. The outlines are placed on that
// 1/64-pixel grid before they are rasterized, and the metrics are whole pixels rounded from it.
long MulFix(long a, long b) {
    const bool negative = (a < 0) != (b < 0);
    const int64_t c = (std::abs(static_cast<int64_t>(a)) * std::abs(static_cast<int64_t>(b)) + 0x8000) >> 16;
    return static_cast<long>(negative ? -c : c);
}
long DivFix(long a, long b) {
    return static_cast<long>(((static_cast<int64_t>(a) << 16) + b / 2) / b);  // both positive here
}
long FloorPixels(long v) {
    return (v & -64L) / 64;
}
long CeilPixels(long v) {
    return ((v + 63) & -64L) / 64;
}
long RoundPixels(long v) {
    return ((v + 32) & -64L) / 64;
}

// Curves are cut into straight lines at most this far (in pixels) from the true outline. The lines run
// inside the curves, so coarse cuts make round letters visibly thinner; at this one the coverage is
// within a few levels of the outline's.
constexpr float kFlatness = 0.08f;

struct Library {
    std::vector<std::string> paths[2];
    std::unique_ptr<Font> fonts[2];
    bool tried[2] = {false, false};
    std::string failed[2];               // the files tried, when none opened
    SDL_Thread* preload = nullptr;       // loading both styles, from Preload until the first Get
    bool preloaded[2] = {false, false};  // fonts[s] and failed[s] are the preload's
    Library() {
        for (int s = 0; s < 2; ++s) {
            const char* file = s == 0 ? "DejaVuSans.ttf" : "DejaVuSans-Bold.ttf";
            paths[s] = {std::string(BEXO_ASSET_DIR "/fonts/") + file,
                        std::string("/usr/share/fonts/truetype/dejavu/") + file};
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (preload) SDL_WaitThread(preload, nullptr);  // a game that gave up early: not under its feet
    }
};

Library& Lib() {
    static Library lib;
    return lib;
}

// The first file of the style's list that opens; the ones tried otherwise.
std::unique_ptr<Font> LoadStyle(const Library& lib, size_t s, std::string* tried) {
    for (const std::string& p : lib.paths[s]) {
        std::string error;
        if (std::unique_ptr<Font> f = Font::Load(p, &error)) return f;
        *tried += (tried->empty() ? "" : ", ") + p;
    }
    return nullptr;
}

void JoinPreload(Library& lib) {
    if (!lib.preload) return;
    SDL_WaitThread(lib.preload, nullptr);
    lib.preload = nullptr;
}

}  // namespace

void Font::Preload() {
    Library& lib = Lib();
    if (lib.preload || lib.tried[0] || lib.tried[1]) return;
    lib.preload = SDL_CreateThread(
        [](void* data) {
            auto& l = *static_cast<Library*>(data);
            for (size_t s = 0; s < 2; ++s) {
                l.fonts[s] = LoadStyle(l, s, &l.failed[s]);
                l.preloaded[s] = true;
            }
            return 0;
        },
        "bexo-font-load", &lib);
}

const Font* Font::Get(FontStyle style) {
    Library& lib = Lib();
    JoinPreload(lib);
    const auto s = static_cast<size_t>(style);
    if (!lib.tried[s]) {
        lib.tried[s] = true;
        if (!lib.preloaded[s]) lib.fonts[s] = LoadStyle(lib, s, &lib.failed[s]);
        if (!lib.fonts[s])
            Debug::LogWarning("no font for the interface texts (tried " + lib.failed[s] +
                              "); the game runs on without text");
    }
    return lib.fonts[s].get();
}

void Font::SetSearchPaths(FontStyle style, std::vector<std::string> paths) {
    Library& lib = Lib();
    const auto s = static_cast<size_t>(style);
    JoinPreload(lib);
    lib.paths[s] = std::move(paths);
    lib.fonts[s].reset();
    lib.tried[s] = false;
    lib.preloaded[s] = false;
    lib.failed[s].clear();
}

const std::vector<std::string>& Font::SearchPaths(FontStyle style) {
    return Lib().paths[static_cast<size_t>(style)];
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    const std::optional<std::string> bytes = ReadFile(path, &why);
    if (!bytes || bytes->empty()) {
        if (error) *error = bytes ? "the font " + path + " is empty" : why;
        return nullptr;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    stbtt_fontinfo info;
    if (!IsWholeFontFile(*bytes) || !stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        if (error) *error = "cannot open the font " + path + ": it is not a whole TrueType font";
        return nullptr;
    }
    const long unitsPerEm = ReadU16(*bytes, static_cast<size_t>(info.head) + 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384) {
        if (error)
            *error = "cannot open the font " + path + ": its em has " + std::to_string(unitsPerEm) + " units";
        return nullptr;
    }
    long scale[kTierCount];  // font units to 1/64 pixel, at each tier
    for (int t = 0; t < kTierCount; ++t)
        scale[t] = DivFix(kTierPixels[t] * 64L, unitsPerEm);
    const long ref = scale[kTierCount - 1];

    static std::atomic<uint32_t> nextSerial = 1;
    std::unique_ptr<Font> font(new Font());
    font->path_ = path;
    font->serial_ = nextSerial++;
    // The line's metrics come from the horizontal header, each rounded up to a whole pixel at the
    // reference size (the descent is negative there, so it rounds towards the baseline).
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float em = static_cast<float>(kRef);
    font->ascent_ = static_cast<float>(CeilPixels(MulFix(ascent, ref))) / em;
    font->descent_ = static_cast<float>(-CeilPixels(MulFix(descent, ref))) / em;
    font->lineSkip_ = static_cast<float>(CeilPixels(MulFix(ascent - descent + lineGap, ref))) / em;
    std::fill(std::begin(font->latin_), std::end(font->latin_), static_cast<int16_t>(-1));

    std::vector<Picture> pictures;
    std::vector<uint8_t> canvas;
    for (uint32_t cp : CodePoints()) {
        const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (glyph == 0) continue;
        Glyph g;
        g.cp = cp;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        // A whole number of pixels at the reference size, rounded up.
        g.advance = static_cast<float>(CeilPixels(MulFix(advance, ref))) / em;
        const int index = static_cast<int>(font->glyphs_.size());
        stbtt_vertex* shape = nullptr;
        const int points = stbtt_GetGlyphShape(&info, glyph, &shape);
        std::vector<stbtt_vertex> scaled(shape, shape + std::max(points, 0));
        // A soft hyphen shows only where a line is broken at it, which the layout never does: it has
        // no picture, only its advance.
        const bool drawn = points > 0 && cp != 0xad;
        for (int t = 0; drawn && t < kTierCount; ++t) {
            if (t >= kFirstPlainTier && !InEveryTier(cp)) break;
            // The outline at this size, in 1/64 pixel; unhinted, so every tier has the same shapes and
            // advances and text scales between them evenly.
            long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
            bool fits = true;
            for (int k = 0; k < points; ++k) {
                const stbtt_vertex& from = shape[k];
                stbtt_vertex& to = scaled[static_cast<size_t>(k)];
                // A point, then a curve's control point, then a cubic's second one; only what the
                // vertex's type uses is set.
                const short in[6] = {from.x, from.y, from.cx, from.cy, from.cx1, from.cy1};
                short* out[6] = {&to.x, &to.y, &to.cx, &to.cy, &to.cx1, &to.cy1};
                const int used = from.type == STBTT_vcubic ? 6 : from.type == STBTT_vcurve ? 4 : 2;
                for (int c = 0; c < used; ++c) {
                    const long v = MulFix(in[c], scale[t]);
                    fits = fits && v >= SHRT_MIN && v <= SHRT_MAX;
                    *out[c] = static_cast<short>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
                }
                // The box of the points the outline passes through and of its control points.
                for (int c = 0; c < used; c += 2) {
                    x0 = std::min(x0, static_cast<long>(*out[c]));
                    x1 = std::max(x1, static_cast<long>(*out[c]));
                    y0 = std::min(y0, static_cast<long>(*out[c + 1]));
                    y1 = std::max(y1, static_cast<long>(*out[c + 1]));
                }
            }
            if (!fits || x1 < x0) continue;  // reaching over four ems from its origin: not a letter
            // The bitmap's box in whole pixels, rows from the top.
            const int left = static_cast<int>(FloorPixels(x0)), right = static_cast<int>(CeilPixels(x1));
            const int topRow = static_cast<int>(-CeilPixels(y1)),
                      bottomRow = static_cast<int>(-FloorPixels(y0));
            const int w = right - left, h = bottomRow - topRow;
            if (w <= 0 || h <= 0) continue;
            canvas.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            stbtt__bitmap bitmap{w, h, w, canvas.data()};
            // One byte of coverage per pixel; the curves are cut into lines a small fraction of a pixel
            // from the true outline, so round letters keep their weight.
            stbtt_Rasterize(&bitmap, kFlatness, scaled.data(), points, 1.0f / 64, 1.0f / 64, 0, 0, left,
                            topRow, 1, nullptr);
            // Only the ink is kept.
            int ix0 = w, iy0 = h, ix1 = -1, iy1 = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (canvas[static_cast<size_t>(y * w + x)]) {
                        ix0 = std::min(ix0, x), ix1 = std::max(ix1, x);
                        iy0 = std::min(iy0, y), iy1 = std::max(iy1, y);
                    }
            if (ix1 < ix0) continue;
            Picture p;
            p.glyph = index;
            p.tier = t;
            p.w = ix1 - ix0 + 1;
            p.h = iy1 - iy0 + 1;
            p.alpha.resize(static_cast<size_t>(p.w * p.h));
            for (int y = 0; y < p.h; ++y)
                std::memcpy(&p.alpha[static_cast<size_t>(y * p.w)],
                            &canvas[static_cast<size_t>((iy0 + y) * w + ix0)], static_cast<size_t>(p.w));
            GlyphImage& img = g.image[t];
            img.w = static_cast<uint16_t>(p.w);
            img.h = static_cast<uint16_t>(p.h);
            img.left = static_cast<int16_t>(left + ix0);
            img.top = static_cast<int16_t>(-(topRow + iy0));
            pictures.push_back(std::move(p));
        }
        stbtt_FreeShape(&info, shape);
        if (cp < 256)
            font->latin_[cp] = static_cast<int16_t>(index);
        else {
            font->extra_.push_back(cp);
            font->extraIndex_.push_back(static_cast<int16_t>(index));
        }
        font->glyphs_.push_back(g);
    }
    if (font->glyphs_.empty()) {
        if (error) *error = "the font " + path + " has none of the glyphs the game needs";
        return nullptr;
    }
    font->fallback_ = font->IndexOf('?');

    // Kerning between printable ASCII letters, from the font's 'kern' table (not its GPOS pairs), read
    // once at the reference size and rounded to whole pixels there.
    font->kerning_.assign(95 * 95, 0.0f);
    std::vector<stbtt_kerningentry> pairs(
        static_cast<size_t>(std::max(0, stbtt_GetKerningTableLength(&info))));
    if (!pairs.empty()) {
        pairs.resize(
            static_cast<size_t>(stbtt_GetKerningTable(&info, pairs.data(), static_cast<int>(pairs.size()))));
        auto byPair = [](const stbtt_kerningentry& a, const stbtt_kerningentry& b) {
            return a.glyph1 != b.glyph1 ? a.glyph1 < b.glyph1 : a.glyph2 < b.glyph2;
        };
        std::sort(pairs.begin(), pairs.end(), byPair);
        int ascii[95];
        for (int c = 0; c < 95; ++c)
            ascii[c] = stbtt_FindGlyphIndex(&info, c + 32);
        for (int a = 0; a < 95; ++a)
            for (int b = 0; b < 95; ++b) {
                const stbtt_kerningentry key{ascii[a], ascii[b], 0};
                auto it = std::lower_bound(pairs.begin(), pairs.end(), key, byPair);
                if (it == pairs.end() || it->glyph1 != ascii[a] || it->glyph2 != ascii[b]) continue;
                font->kerning_[static_cast<size_t>(a * 95 + b)] =
                    static_cast<float>(RoundPixels(MulFix(it->advance, ref))) / em;
            }
    }

    // Shelves, tallest pictures first.
    std::vector<size_t> order(pictures.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].h > pictures[b].h; });
    int x = kPad, y = kPad, shelf = 0;
    for (size_t i : order) {
        Picture& p = pictures[i];
        if (x + p.w + kPad > kAtlasWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        GlyphImage& img = font->glyphs_[static_cast<size_t>(p.glyph)].image[p.tier];
        img.x = static_cast<uint16_t>(x);
        img.y = static_cast<uint16_t>(y);
        x += p.w + kPad;
        shelf = std::max(shelf, p.h);
    }
    font->atlasW_ = kAtlasWidth;
    font->atlasH_ = y + shelf + kPad;
    font->atlas_.assign(static_cast<size_t>(font->atlasW_) * static_cast<size_t>(font->atlasH_), 0);
    for (const Picture& p : pictures) {
        const GlyphImage& img = font->glyphs_[static_cast<size_t>(p.glyph)].image[p.tier];
        for (int row = 0; row < p.h; ++row)
            std::memcpy(
                &font->atlas_[static_cast<size_t>(img.y + row) * static_cast<size_t>(font->atlasW_) + img.x],
                &p.alpha[static_cast<size_t>(row * p.w)], static_cast<size_t>(p.w));
    }
    font->loadMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return font;
}

const std::vector<uint8_t>& Font::atlas() const {
    if (!atlas_.empty()) return atlas_;
    std::string error;
    std::unique_ptr<Font> again = Load(path_, &error);
    if (again && again->atlasW_ == atlasW_ && again->atlasH_ == atlasH_ &&
        again->glyphs_.size() == glyphs_.size()) {
        atlas_ = std::move(again->atlas_);
    } else {
        Debug::LogWarning("the font " + path_ + " cannot be baked again (" +
                          (again ? std::string("the file has changed") : error) +
                          "); its text is left blank");
        atlas_.assign(static_cast<size_t>(atlasW_) * static_cast<size_t>(atlasH_), 0);
    }
    return atlas_;
}

void Font::ReleaseAtlas() const {
    std::vector<uint8_t>().swap(atlas_);
#ifdef __GLIBC__
    // The atlas was most likely baked on the preloading thread, whose arena glibc does not give back to
    // the system by itself.
    malloc_trim(0);
#endif
}

int Font::IndexOf(uint32_t cp) const {
    if (cp < 256) return latin_[cp];
    auto it = std::lower_bound(extra_.begin(), extra_.end(), cp);
    if (it == extra_.end() || *it != cp) return -1;
    return extraIndex_[static_cast<size_t>(it - extra_.begin())];
}

float Font::Advance(uint32_t cp, float px) const {
    int i = IndexOf(cp);
    if (i < 0) i = fallback_;
    return i < 0 ? 0.0f : glyphs_[static_cast<size_t>(i)].advance * px;
}

float Font::Kerning(uint32_t previous, uint32_t cp, float px) const {
    if (previous < 32 || previous > 126 || cp < 32 || cp > 126) return 0.0f;
    return kerning_[(previous - 32) * 95 + (cp - 32)] * px;
}

float Font::Measure(std::string_view utf8, float px) const {
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = NextCodePoint(utf8, i);
        if (cp == '\n') break;
        w += Kerning(prev, cp, px) + Advance(cp, px);
        prev = cp;
    }
    return w;
}

int Font::TierFor(float px) {
    for (int t = 0; t < kTierCount; ++t)
        if (static_cast<float>(kTierPixels[t]) >= px * 0.92f) return t;
    return kTierCount - 1;
}

const Font::GlyphImage* Font::Image(uint32_t cp, int tier, int* drawnTier) const {
    int i = IndexOf(cp);
    if (i < 0) i = fallback_;
    if (i < 0 || tier < 0 || tier >= kTierCount) return nullptr;
    const Glyph& g = glyphs_[static_cast<size_t>(i)];
    for (int t = tier; t >= 0; --t) {
        if (g.image[t].w == 0) continue;
        if (drawnTier) *drawnTier = t;
        return &g.image[t];
    }
    return nullptr;
}

}  // namespace bexo
