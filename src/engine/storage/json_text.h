// Reading JSON text from the game's files: every parse fault comes back as a message that says where in
// the text it happened, never as an exception.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bexo {

/// Parses `text` into `out`. On failure returns false with `error` set to
/// "is not JSON at <field> (<reason>)", where <field> is the member path being read ("steps[3].playerSpeed"),
/// left out when the fault comes before the first member. `out` is untouched on failure.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string* error);

}  // namespace bexo
