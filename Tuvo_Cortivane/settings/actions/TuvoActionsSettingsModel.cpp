/*
 * Loads one on/off setting from a backend and saves changes to it, in two coroutines that report
 * through a single changed() signal. The start methods hand those coroutines to fireAndForget, so
 * their callers don't wait. Both coroutines write m_enabled and m_errorText, and the
 * m_enabledChanges counter tells a failed save whether a load has replaced its value in the
 * meantime. A load has to succeed before setEnabled does anything.
 */
#include "TuvoActionsSettingsModel.h"

#include "MacTuvoActionsBackend.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>

namespace quorvel {
namespace {

const Logger &tuvoActionsSettingsLog()
{
    static const Logger log(QStringLiteral("TuvoActionsSettings"));
    return log;
}

} // namespace

TuvoActionsSettingsModel::TuvoActionsSettingsModel(QObject *parent)
    : TuvoActionsSettingsModel(TuvoActionsServiceBackend::shared(), Clock::system(), parent)
{
}

TuvoActionsSettingsModel::TuvoActionsSettingsModel(MacTuvoActionsBackend &backend, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_clock(clock)
{
}

void TuvoActionsSettingsModel::startLoad(int attempts)
{
    fireAndForget(load(attempts), QStringLiteral("TuvoActionsSettings.load"));
}

void TuvoActionsSettingsModel::startSetEnabled(bool wanted)
{
    fireAndForget(setEnabled(wanted), QStringLiteral("TuvoActionsSettings.save"));
}

QCoro::Task<> TuvoActionsSettingsModel::load(int attempts)
{
    // The page shown again while its load is out asks nothing more: one load, one series of retries.
    if (m_loading)
        co_return;
    // The page may close while a request or a wait is pending.
    QPointer<TuvoActionsSettingsModel> self(this);
    // Local references let the loop reach both after a wait without going through `this`.
    MacTuvoActionsBackend &backend = m_backend;
    Clock &clock = m_clock;
    m_loading = true;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Fresh for each try: it stays empty when the fetch throws, and an empty answer is what
        // counts as a failed try below.
        std::optional<bool> answer;
        try {
            answer = co_await backend.fetchEnabled();
        } catch (const std::exception &error) {
            tuvoActionsSettingsLog().warning(u"⚠️", QStringLiteral("Load %1 of %2 failed: %3")
                                                        .arg(attempt + 1).arg(attempts).arg(QString::fromUtf8(error.what())));
        }
        if (!self)
            co_return;
        if (answer) {
            m_loading = false;
            m_enabled = *answer;
            ++m_enabledChanges;
            m_hasLoaded = true;
            m_errorText.reset();
            Q_EMIT changed();
            co_return;
        }
        // No wait follows the last try, so 3 attempts have 2 waits between them. With 0 attempts
        // the loop is skipped and the error sentence is set at once.
        if (attempt + 1 < attempts) {
            co_await clock.sleep(retryDelay);
            if (!self)
                co_return;
        }
    }
    m_loading = false;
    m_errorText = QString::fromUtf16(loadFailedText);
    Q_EMIT changed();
}

QCoro::Task<> TuvoActionsSettingsModel::setEnabled(bool wanted)
{
    if (!m_hasLoaded || m_isSaving || wanted == m_enabled)
        co_return;
    QPointer<TuvoActionsSettingsModel> self(this);
    const bool previous = m_enabled;
    m_enabled = wanted;
    // If the load left the counter at 1, this change makes it 2. A failed save that still finds 2
    // restores the previous value; if another load has made it 3, the loaded value stays.
    const quint64 change = ++m_enabledChanges;
    m_isSaving = true;
    m_errorText.reset();
    Q_EMIT changed();
    bool saved = false;
    try {
        co_await m_backend.setEnabled(wanted);
        saved = true;
    } catch (const std::exception &error) {
        tuvoActionsSettingsLog().warning(u"⚠️", QStringLiteral("Saving the switch failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!self)
        co_return;
    if (!saved) {
        // A load that landed meanwhile holds what the server has; only the switch's own change goes back.
        if (m_enabledChanges == change)
            m_enabled = previous;
        m_errorText = QString::fromUtf16(saveFailedText);
    }
    m_isSaving = false;
    Q_EMIT changed();
}

} // namespace quorvel
