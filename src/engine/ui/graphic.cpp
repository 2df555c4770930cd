/*
 * Fills in the label's text from a number and splits text into measured lines. BreakLines walks
 * UTF-8 once, adding up kerning and advances from the font, and writes byte ranges into the
 * caller's array. preferredWidth runs it with wrapping off and takes the widest line.
 */
#include "engine/ui/graphic.h"

#include <charconv>

namespace bexo {

void Text::SetNumber(long long value, std::string_view suffix) {
    char buf[48];
    auto r = std::to_chars(buf, buf + 24, value);
    size_t n = static_cast<size_t>(r.ptr - buf);
    // A 64-bit value needs at most 20 characters, so to_chars fits in its 24 bytes and the suffix
    // has at least 28 left. A longer suffix is cut.
    const size_t room = sizeof(buf) - n;
    const size_t extra = suffix.size() < room ? suffix.size() : room;
    suffix.copy(buf + n, extra);
    text.assign(buf, n + extra);
}

float Text::preferredWidth() const {
    const Font* f = font();
    if (!f || fontSize <= 0) return 0.0f;
    Line lines[64];
    int n = BreakLines(*f, text, fontSize, 0.0f, lines, 64);
    float w = 0;
    for (int i = 0; i < n; ++i)
        w = std::max(w, lines[i].width);
    return w;
}

int Text::BreakLines(const Font& font, std::string_view s, float px, float maxWidth, Line* out,
                     int maxLines) {
    int count = 0;
    auto emit = [&](size_t b, size_t e, float w) {
        if (count < maxLines) out[count++] = {static_cast<uint32_t>(b), static_cast<uint32_t>(e), w};
    };
    size_t lineStart = 0;
    float width = 0;
    uint32_t prev = 0;
    // The last blank seen on this line: where to break, and the line's width up to it.
    size_t breakAt = std::string_view::npos;
    float widthAtBreak = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        uint32_t cp = NextCodePoint(s, i);
        if (cp == '\n') {
            emit(lineStart, at, width);
            lineStart = i;
            width = 0;
            prev = 0;
            breakAt = std::string_view::npos;
            continue;
        }
        float adv = font.Kerning(prev, cp, px) + font.Advance(cp, px);
        // With 10-pixel characters, no kerning and a 35-pixel limit, "ab cd" stores break byte 2
        // and width 20. The 'c' would reach 40, so bytes 0 to 2 go out and scanning resumes at 3.
        if (cp == ' ') {
            breakAt = at;
            widthAtBreak = width;
        } else if (maxWidth > 0 && width + adv > maxWidth && at > lineStart) {
            if (breakAt != std::string_view::npos) {
                // Back to the last blank: the word moves down whole.
                emit(lineStart, breakAt, widthAtBreak);
                i = breakAt + 1;
            } else {
                emit(lineStart, at, width);  // one word wider than the box: cut it
                // Measures this code point again on the new line; the at > lineStart test keeps
                // one per line, so the loop always advances.
                i = at;
            }
            lineStart = i;
            width = 0;
            prev = 0;
            breakAt = std::string_view::npos;
            continue;
        }
        width += adv;
        prev = cp;
    }
    // Runs for empty text too, giving one line of width 0 if there is room.
    emit(lineStart, s.size(), width);
    return count;
}

}  // namespace bexo
