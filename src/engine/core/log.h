// The engine log: one line per message, to standard error unless a test or the app installs a sink.
#pragma once

#include <functional>
#include <string_view>

namespace bexo {

enum class LogLevel { Info, Warning, Error };

namespace Debug {
void Log(std::string_view msg);
void LogWarning(std::string_view msg);
void LogError(std::string_view msg);
/// Replaces where log lines go; an empty function restores standard error.
void SetSink(std::function<void(LogLevel, std::string_view)> sink);
/// Silences informational lines (warnings and errors still go out).
void SetQuiet(bool quiet);
}  // namespace Debug

}  // namespace bexo
