/*
 * Emits the member code that the header's extern declaration promises to linkers.
 */
#include "support/JsonTemplate.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
