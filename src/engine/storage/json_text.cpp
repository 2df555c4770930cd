#include "engine/storage/json_text.h"

#include <cstddef>
#include <vector>

namespace bexo {

namespace {

using nlohmann::json;

// One open object or array while the text is read: the member or element being read inside it.
struct Frame {
    bool array = false;
    std::size_t index = 0;
    std::string key;
};

// Long enough for any real member path; a file nested thousands deep gets its path cut short here.
constexpr std::size_t kMaxPathLength = 200;

std::string PathOf(const std::vector<Frame>& path) {
    std::string at;
    for (const Frame& f : path) {
        if (at.size() > kMaxPathLength) {
            at += "...";
            break;
        }
        if (f.array) {
            at += "[" + std::to_string(f.index) + "]";
        } else if (!f.key.empty()) {
            if (!at.empty()) at += ".";
            at += f.key;
        }
    }
    return at;
}

// The library's messages open with "[json.exception.parse_error.101] "; the reason alone reads better in
// a log line.
std::string Reason(const char* what) {
    std::string_view s(what);
    if (!s.empty() && s.front() == '[') {
        if (const std::size_t close = s.find("] "); close != std::string_view::npos)
            s.remove_prefix(close + 2);
    }
    return std::string(s);
}

}  // namespace

bool ParseJsonText(std::string_view text, json& out, std::string* error) {
    std::vector<Frame> path;
    auto track = [&path](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                path.push_back(Frame{false, 0, {}});
                break;
            case json::parse_event_t::array_start:
                path.push_back(Frame{true, 0, {}});
                break;
            case json::parse_event_t::key:
                if (!path.empty() && parsed.is_string()) path.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!path.empty()) path.pop_back();
                if (!path.empty() && path.back().array) ++path.back().index;
                break;
            case json::parse_event_t::value:
                if (!path.empty() && path.back().array) ++path.back().index;
                break;
        }
        return true;
    };
    try {
        json parsed = json::parse(text.begin(), text.end(), track);
        out = std::move(parsed);
        return true;
    } catch (const json::exception& e) {
        if (error) {
            const std::string at = PathOf(path);
            *error =
                "is not JSON" + (at.empty() ? std::string() : " at " + at) + " (" + Reason(e.what()) + ")";
        }
        return false;
    }
}

}  // namespace bexo
