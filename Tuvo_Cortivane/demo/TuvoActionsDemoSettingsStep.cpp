/*
 * Takes a settings model through failed and successful reads and saves against one demonstration
 * backend, logging a check after each stage. The stages must run in this order: the backend's
 * enabled flag and its list of recorded writes carry over, so later checks count on what earlier
 * ones left behind.
 */
#include "TuvoActionsDemoSettingsStep.h"

#include "DemoTuvoActionsBackend.h"
#include "TuvoActionsDemoLog.h"

#include "settings/TuvoActionsSettingsModel.h"

using namespace Qt::StringLiterals;

namespace quorvel::TuvoActionsDemo {

QCoro::Task<> settingsStep(DemoTuvoActionsBackend &backend, TuvoActionsDemoLog &log, Clock &clock)
{
    log.line(u"21. Settings → Tuvo Actions"_s);
    TuvoActionsSettingsModel first(backend, clock);
    // Set for one call only: the second load below is checked to succeed with nothing resetting
    // it.
    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await first.load(1);
    co_await first.setEnabled(false);
    log.check(!first.hasLoaded() && first.errorText().startsWith(u"Couldn't load this setting"_s)
                  && backend.enabledWrites.isEmpty(),
              u"a read that fails says so, and nothing is saved before a read has landed"_s);

    backend.enabled = false;
    co_await first.load(1);
    log.check(first.hasLoaded() && !first.enabled() && first.errorText().isEmpty(),
              u"the next read lands: the switch shows the server's setting (off)"_s);

    backend.enabled = true;
    TuvoActionsSettingsModel second(backend, clock);
    co_await second.load(1);
    log.check(second.hasLoaded() && second.enabled(), u"the switch reads the server's setting (on)"_s);

    co_await second.setEnabled(false);
    log.check(!second.enabled() && backend.enabledWrites == QList<bool>{false},
              u"turning it off saves off (settings_set false)"_s);

    backend.failNextWith = DemoTuvoActionsBackend::offline();
    co_await second.setEnabled(true);
    // The list still holds the single false from the save before, so the failed save must not have
    // been recorded as a write.
    log.check(!second.enabled() && !second.errorText().isEmpty() && backend.enabledWrites == QList<bool>{false},
              u"a save that fails puts the switch back and says so"_s);
}

} // namespace quorvel::TuvoActionsDemo
