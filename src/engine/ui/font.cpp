#include "engine/ui/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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

struct TtfSession {
    bool started = TTF_Init() == 0;
    ~TtfSession() {
        if (started) TTF_Quit();
    }
};

struct OpenFont {
    TTF_Font* f = nullptr;
    ~OpenFont() {
        if (f) TTF_CloseFont(f);
    }
};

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
    TtfSession ttf;
    if (!ttf.started) {
        if (error) *error = std::string("text off: ") + TTF_GetError();
        return nullptr;
    }
    // Read once and opened from memory at every tier: through a file, the font engine seeks and reads
    // the file in small pieces for every glyph, which was most of the load's time.
    std::string why;
    const std::optional<std::string> bytes = ReadFile(path, &why);
    if (!bytes || bytes->empty()) {
        if (error) *error = bytes ? "the font " + path + " is empty" : why;
        return nullptr;
    }
    std::array<OpenFont, kTierCount> faces;  // closed before `bytes` goes
    for (int t = 0; t < kTierCount; ++t) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        faces[static_cast<size_t>(t)].f = rw ? TTF_OpenFontRW(rw, 1, kTierPixels[t]) : nullptr;
        if (!faces[static_cast<size_t>(t)].f) {
            if (error) *error = "cannot open the font " + path + ": " + TTF_GetError();
            return nullptr;
        }
        // Unhinted: every tier has the same shapes and advances, so text scales between them evenly, and
        // the atlas is made in half the time the auto-hinter takes.
        TTF_SetFontHinting(faces[static_cast<size_t>(t)].f, TTF_HINTING_NONE);
        TTF_SetFontKerning(faces[static_cast<size_t>(t)].f, 1);
    }
    static std::atomic<uint32_t> nextSerial = 1;
    std::unique_ptr<Font> font(new Font());
    font->path_ = path;
    font->serial_ = nextSerial++;
    TTF_Font* ref = faces[kTierCount - 1].f;
    const float em = static_cast<float>(kRef);
    font->ascent_ = static_cast<float>(TTF_FontAscent(ref)) / em;
    font->descent_ = static_cast<float>(-TTF_FontDescent(ref)) / em;
    font->lineSkip_ = static_cast<float>(TTF_FontLineSkip(ref)) / em;
    std::fill(std::begin(font->latin_), std::end(font->latin_), static_cast<int16_t>(-1));

    std::vector<Picture> pictures;
    for (uint32_t cp : CodePoints()) {
        if (!TTF_GlyphIsProvided32(ref, cp)) continue;
        Glyph g;
        g.cp = cp;
        int minx, maxx, miny, maxy, advance = 0;
        if (TTF_GlyphMetrics32(ref, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        g.advance = static_cast<float>(advance) / em;
        const int index = static_cast<int>(font->glyphs_.size());
        for (int t = 0; t < kTierCount; ++t) {
            if (t >= kFirstPlainTier && !InEveryTier(cp)) break;
            TTF_Font* face = faces[static_cast<size_t>(t)].f;
            if (TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
            // Shaded, a glyph comes as one byte per pixel whose value is its coverage: nothing to convert,
            // and half the time of a blended one.
            SDL_Surface* s =
                TTF_RenderGlyph32_Shaded(face, cp, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 0});
            if (!s) continue;
            if (s->format->BytesPerPixel != 1) {
                SDL_FreeSurface(s);
                continue;
            }
            // The surface starts at the pen (or at the ink, when that reaches left of it) and at the
            // line's top, ascent above the baseline. Only the ink is kept.
            int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
            const auto* rows = static_cast<const uint8_t*>(s->pixels);
            for (int y = 0; y < s->h; ++y) {
                const uint8_t* row = rows + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
                for (int x = 0; x < s->w; ++x)
                    if (row[x]) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            }
            if (x1 >= x0) {
                Picture p;
                p.glyph = index;
                p.tier = t;
                p.w = x1 - x0 + 1;
                p.h = y1 - y0 + 1;
                p.alpha.resize(static_cast<size_t>(p.w * p.h));
                for (int y = 0; y < p.h; ++y)
                    std::memcpy(&p.alpha[static_cast<size_t>(y * p.w)],
                                rows + static_cast<size_t>(y0 + y) * static_cast<size_t>(s->pitch) + x0,
                                static_cast<size_t>(p.w));
                GlyphImage& img = g.image[t];
                img.w = static_cast<uint16_t>(p.w);
                img.h = static_cast<uint16_t>(p.h);
                img.left = static_cast<int16_t>(std::min(0, minx) + x0);
                img.top = static_cast<int16_t>(TTF_FontAscent(face) - y0);
                pictures.push_back(std::move(p));
            }
            SDL_FreeSurface(s);
        }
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

    // Kerning between printable ASCII letters, read once at the reference size.
    font->kerning_.assign(95 * 95, 0.0f);
    for (uint32_t a = 32; a < 127; ++a)
        for (uint32_t b = 32; b < 127; ++b) {
            int k = TTF_GetFontKerningSizeGlyphs32(ref, a, b);
            font->kerning_[(a - 32) * 95 + (b - 32)] = static_cast<float>(k) / em;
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
