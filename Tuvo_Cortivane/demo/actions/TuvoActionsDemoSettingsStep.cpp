/*
 * Drives the settings switch through failed and successful reads and saves, then shows the last
 * model in the real page and takes a picture of it. Two models share one backend, whose `enabled`
 * value stands for the server's setting and whose `enabledWrites` list records the saves that got
 * through. The second model is held here until the page takes it over.
 */
#include "TuvoActionsDemoSettingsStep.h"

#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"

#include "notifications/InMemoryUserNotificationCenter.h"
#include "TuvoActionsSettingsModel.h"
#include "TuvoActionsSettingsPageState.h"
#include "support/Clock.h"

#include <QtQuick/QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

namespace {

// The real settings page over the model, in a window that stays for the rest of the run. Its notification
// status comes from a centre of its own that has asked nothing yet, so no desktop service is touched.
QQuickWindow *showSettingsPage(std::unique_ptr<TuvoActionsSettingsModel> model, Clock &clock)
{
    // Handed to keep() because this local pointer ends with the function, while the page state
    // goes on using the centre.
    auto notifications = std::make_shared<InMemoryUserNotificationCenter>(clock);
    notifications->status = NotificationAuthorizationStatus::notDetermined;
    EntryPageDemo::keep(notifications);
    auto *state = new TuvoActionsSettingsPageState(
        model.get(), *notifications, SoundSettingsLauncher({}, TuvoActionsSettingsPageState::notificationSettingsPrograms()));
    // From here the state owns the model, so deleting the state deletes both.
    model.release()->setParent(state);
    QQuickWindow *window
        = EntryPageDemo::makeKeptViewWindow(u"tuvo-actions-settings"_s, u"Tuvo Actions"_s, QSize(620, 460),
                                            u"Settings/actions/TuvoActionsSettingsPage.qml"_s,
                                            {{u"pageState"_s, QVariant::fromValue(state)}});
    // Without a window nothing else would own the state, so it is deleted here and takes the model
    // with it.
    if (!window) {
        delete state;
        return nullptr;
    }
    // Completes the chain of ownership: the window owns the state and the state owns the model.
    state->setParent(window);
    windows().append(window);
    return window;
}

} // namespace

// The first check expects `enabledWrites` to be empty, so no earlier step may have saved the
// setting on this backend.
QCoro::Task<> settingsStep(DemoTuvoActionsBackend &backend, TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"21. Settings → Tuvo Actions"_s);
    TuvoActionsSettingsModel first(backend, clock);
    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await first.load(1);
    // Tried while no read has landed: saving now could overwrite a server value the model has
    // never seen.
    co_await first.setEnabled(false);
    log.check(!first.hasLoaded() && first.errorText().startsWith(u"Couldn't load this setting"_s)
                  && backend.enabledWrites.isEmpty(),
              u"a read that fails says so, and nothing is saved before a read has landed"_s);

    // Off is read here and on by the second model, so a switch stuck at either value would fail
    // one of the two checks.
    backend.enabled = false;
    co_await first.load(1);
    log.check(first.hasLoaded() && !first.enabled() && first.errorText().isEmpty(),
              u"the next read lands: the switch shows the server's setting (off)"_s);

    backend.enabled = true;
    // Owned here until the page shown at the end takes it.
    auto kept = std::make_unique<TuvoActionsSettingsModel>(backend, clock);
    TuvoActionsSettingsModel &second = *kept;
    co_await second.load(1);
    log.check(second.hasLoaded() && second.enabled(), u"the switch reads the server's setting (on)"_s);

    co_await second.setEnabled(false);
    // Compares the whole list, so a doubled save would fail as well.
    log.check(!second.enabled() && backend.enabledWrites == QList<bool>{false},
              u"turning it off saves off (settings_set false)"_s);

    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await second.setEnabled(true);
    // The switch went from off to on and back to off, and the list still holds only the earlier
    // false: the failed save left no record.
    log.check(!second.enabled() && !second.errorText().isEmpty() && backend.enabledWrites == QList<bool>{false},
              u"a save that fails puts the switch back and says so"_s);

    // The page opens on the state the failed save left, off with its error text. Don't use
    // `second` after this line: if no window comes up, the model is already deleted.
    QQuickWindow *window = showSettingsPage(std::move(kept), clock);
    co_await clock.sleep(std::chrono::milliseconds(1500));
    snapshotWindow(window, u"entry-actions-settings"_s, log);
}

} // namespace quorvel::TuvoActionsDemo
