/*
 * Sends the three log calls through Emit(), which hands the message to the installed sink or else
 * prints it to stderr with a prefix for its level.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace bexo::Debug {
namespace {
std::function<void(LogLevel, std::string_view)>& Sink() {
    static std::function<void(LogLevel, std::string_view)> sink;
    return sink;
}
bool quietInfo = false;

void Emit(LogLevel level, std::string_view msg) {
    // A sink gets informational lines even when quiet is set; that switch affects stderr only.
    if (auto& s = Sink()) {
        s(level, msg);
        return;
    }
    if (level == LogLevel::Info && quietInfo) return;
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(msg.size()), msg.data());
}
}  // namespace

void Log(std::string_view msg) {
    Emit(LogLevel::Info, msg);
}
void LogWarning(std::string_view msg) {
    Emit(LogLevel::Warning, msg);
}
void LogError(std::string_view msg) {
    Emit(LogLevel::Error, msg);
}
void SetSink(std::function<void(LogLevel, std::string_view)> sink) {
    Sink() = std::move(sink);
}
void SetQuiet(bool quiet) {
    quietInfo = quiet;
}

}  // namespace bexo::Debug
