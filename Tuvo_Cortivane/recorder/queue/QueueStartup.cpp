// Start-up of the upload queue: once per launch, recovery before anything is sent, then the triggers.
#include "CaptureUploadQueue.h"

#include "capture/AudioFacts.h"
#include "capture/PendingCaptureStore.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

namespace quorvel {

void CaptureUploadQueue::start()
{
    if (m_started)
        return;
    m_started = true;
    const bool anotherCopy = m_normalLaunch && m_otherInstanceRunning();
    // Before anything is listed: a recording beside a damaged record is listed once, as itself.
    if (m_normalLaunch && !anotherCopy)
        setAsideDamagedRecords();
    const QList<PendingCapture> stored = m_store.all();
    // Everything an earlier run left is listed, even a capture never attempted.
    for (const PendingCapture &capture : stored)
        m_alwaysShown.insert(capture.id);
    publish(stored);
    if (m_watchAccount)
        m_watchAccount(this, [self = QPointer<CaptureUploadQueue>(this)] {
            if (self)
                self->onAccountChanged();
        });

    if (!m_normalLaunch) {
        m_log.info(u"⬆️", u"headless run — %1 pending, no recovery, no automatic uploads"_s.arg(m_items.size()));
        return;
    }

    QList<LeftoverRecording> leftovers;
    QStringList orphans;
    if (anotherCopy) {
        m_log.info(u"⬆️", u"another copy of the app is running — recovery waits until this copy runs alone"_s);
    } else {
        // Files modified in the last two minutes are left for the delayed pass.
        const QDateTime now = m_clock.now();
        settlePartialRewrites(m_captureFolders, {}, false, now);
        leftovers = scanLeftovers(m_captureFolders, {}, false, now);
        orphans = recordlessStoreFiles(now, false);
    }
    const QPointer<CaptureUploadQueue> self(this);
    fireAndForget(launchRecovery(self, std::move(leftovers), std::move(orphans)), u"CaptureUploadQueue.recovery"_s);
    fireAndForget(runDelayedRescan(self, &m_clock, std::chrono::seconds(RecordingRecoveryRules::delayedPassSeconds)),
                  u"CaptureUploadQueue.delayedRescan"_s);
}

QCoro::Task<> CaptureUploadQueue::launchRecovery(QPointer<CaptureUploadQueue> self, QList<LeftoverRecording> leftovers,
                                                 QStringList orphans)
{
    if (!self)
        co_return;
    co_await PassTurn{self.data()};
    QCoro::Task<> recovering = recoverAll(self, std::move(leftovers), std::move(orphans), true, QDateTime());
    co_await std::move(recovering);
    if (!self)
        co_return;
    self->endPass();
    // Nothing is sent by the queue's own triggers before recovery has ended.
    self->installTriggers();
    self->kick();
}

void CaptureUploadQueue::installTriggers()
{
    if (m_triggersInstalled)
        return;
    m_triggersInstalled = true;
    if (m_network) {
        connect(m_network, &NetworkStatusMonitor::statusReported, this, &CaptureUploadQueue::onNetworkStatus);
        m_network->begin();
    }
    if (m_wake)
        connect(m_wake, &WakeMonitor::woke, this, &CaptureUploadQueue::kick);
    m_retryTimer = m_clock.repeating(std::chrono::seconds(retryIntervalSeconds),
                                     [self = QPointer<CaptureUploadQueue>(this)] {
                                         if (self)
                                             self->kick();
                                     });
}

void CaptureUploadQueue::onNetworkStatus(bool satisfied)
{
    const std::optional<bool> before = m_networkSatisfied;
    m_networkSatisfied = satisfied;
    // The first report after launch counts as the network coming back.
    if (satisfied && before != true) {
        releaseHolds();
        kick();
    }
}

void CaptureUploadQueue::onAccountChanged()
{
    publish(m_store.all());
    if (!m_triggersInstalled)
        return;
    releaseHolds();
    kick();
}

} // namespace quorvel
