// JSON through nlohmann-json. OrderedJson keeps members in insertion order, which the save
// format relies on.
#pragma once

#include <nlohmann/json.hpp>

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
