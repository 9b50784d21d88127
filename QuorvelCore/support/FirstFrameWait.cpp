#include "support/FirstFrameWait.h"

#include <QtCore/QPointer>

#include <utility>
#include <vector>

namespace quorvel::FirstFrameWait {

namespace {

struct Kept
{
    QPointer<QObject> context;
    std::function<void()> work;
};

struct State
{
    bool holding = false;
    std::vector<Kept> kept;
};

State &state()
{
    static State shared;
    return shared;
}

} // namespace

void hold()
{
    state().holding = true;
}

void release()
{
    State &shared = state();
    shared.holding = false;
    // Work run here may ask for more; it runs at once since nothing is held any more.
    std::vector<Kept> kept = std::exchange(shared.kept, {});
    for (Kept &each : kept) {
        if (each.context)
            each.work();
    }
}

bool holding()
{
    return state().holding;
}

void run(QObject *context, std::function<void()> work)
{
    if (!state().holding) {
        work();
        return;
    }
    state().kept.push_back({QPointer<QObject>(context), std::move(work)});
}

} // namespace quorvel::FirstFrameWait
