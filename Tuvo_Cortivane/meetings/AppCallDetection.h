#pragma once

#include <functional>

class QQmlEngine;

namespace quorvel {

// Gives the shared call detection its card: a floating panel of this engine whose settings entry runs
// `openSettings`. A card asked for before (the demonstration) shows now.
void installDetectedCalls(QQmlEngine &engine, std::function<void()> openSettings);

} // namespace quorvel
