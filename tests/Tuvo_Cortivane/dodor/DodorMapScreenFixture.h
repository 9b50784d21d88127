#pragma once

#include "DodorMapModelFixture.h"
#include "DodorMapViewState.h"

#include "dodormap/DodorMapCanvasEngine.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace quorvel::test {

// The map screen over the fake model services, in-memory preferences, the manual clock and a private
// notification centre; the keyboard modifiers are whatever the test holds.
struct DodorMapScreenFixture
{
    DodorMapModelFixture f;
    InMemoryPreferences preferences;
    QStringList arguments{QStringLiteral("quorvel")};
    Qt::KeyboardModifiers held = Qt::NoModifier;
    std::unique_ptr<DodorMapViewState> state;

    DodorMapScreenFixture() = default;

    DodorMapViewState &make()
    {
        state = std::make_unique<DodorMapViewState>(DodorMapViewState::Collaborators{
            .model = f.model.release(),
            .preferences = preferences,
            .clock = f.clock,
            .notifications = f.centre,
            .arguments = arguments,
            .modifiers = [this] { return held; },
        });
        return *state;
    }

    DodorMapViewModel &vm() { return state->vm(); }
    DodorMapCanvasEngine &engine() { return *state->engine(); }

    // Shows the screen at a size and lets its first load finish.
    DodorMapViewState &show(QSizeF size = {1200, 800})
    {
        if (!state)
            make();
        state->appear();
        state->canvasResized(size);
        settle();
        return *state;
    }

    void settle() { QCoreApplication::processEvents(); }
    void load(bool force = false) { runTask(vm().load(force)); }

    // Lets the engine reach an eased camera's target.
    void finishFlight()
    {
        for (int i = 0; i < 200 && engine().isCameraAnimating(); ++i) {
            f.clock.advance(std::chrono::milliseconds(33));
            engine().step(std::chrono::duration<double>(f.clock.monotonic()).count());
        }
    }
};

} // namespace quorvel::test
