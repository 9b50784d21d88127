#pragma once

#include "assistant/TuvoCallIntroContext.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class SupabaseService;

// The first-call context from the backend: the cached first name, else the profile's, and the user's
// first note (the one made during the first run, else the latest finished voice note). Gives up after
// 2 s with the cached name and no note.
QCoro::Task<TuvoCallIntroContext> lookUpTuvoCallIntro(SupabaseService *gateway, Clock *clock);

} // namespace quorvel
