#pragma once
// An example as a person can read and edit it: one JSON document naming
// every part of the home and every turn, each JSON file of the home kept as
// its members (or as its raw bytes). The descriptors' owner ids that name
// the process that ran the example are written "$live", so that the text
// replays in another process; read back, they name that one's.

#include <string>
#include <string_view>
#include <variant>

#include "model/generator.h"
#include "model/home.h"

namespace model {

std::string example_text(const Example& example, const Owners& owners);

// The example a text names, or what is wrong with the text. Members left
// out take their defaults, so an edited text may be short.
std::variant<Example, std::string> example_from_text(std::string_view text, const Owners& owners);

}  // namespace model
