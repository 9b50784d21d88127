#pragma once

// The JSON document type is compiled once, in JsonTemplate.cpp; every other unit that sees this
// declaration links to that copy instead of generating its own.
#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<nlohmann::ordered_map>;
