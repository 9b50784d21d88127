#include "dictation/DictationCoordinator.h"

#include "dictation/DictationMerging.h"
#include "dictation/DictationRecord.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QPointer>

#include <cmath>

namespace quorvel {

using namespace Qt::StringLiterals;

namespace {

const Logger &ingestLog()
{
    static const Logger log(u"ingest"_s);
    return log;
}

} // namespace

bool DictationCoordinator::rememberRemoteID(const QUuid &id)
{
    if (m_handledRemoteIDs.contains(id))
        return false;
    const bool full = m_handledRemoteOrder.size() >= rememberedRemoteIds;
    m_handledRemoteIDs.insert(id);
    m_handledRemoteOrder.append(id);
    if (full)
        m_handledRemoteIDs.remove(m_handledRemoteOrder.takeFirst());
    return true;
}

bool DictationCoordinator::isScreenLocked() const
{
    return m_services.isScreenLocked && m_services.isScreenLocked();
}

void DictationCoordinator::ingestRemote(const DictationRecord &record)
{
    if (!rememberRemoteID(record.id))
        return;
    const QString text = record.cleanedText.value_or(QString());
    std::optional<TargetApp> front;
    if (m_services.frontmostApp)
        front = m_services.frontmostApp();
    auto now = [this] { return m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc(); };
    const double age = double(record.createdAt.msecsTo(now())) / 1000.0;
    const bool unsafeTarget = front && front->bundleID && RemoteDictationPlan::isShellLikeWindowClass(*front->bundleID);
    const RemoteDictationPlan::Outcome outcome =
        RemoteDictationPlan::decide(age, isScreenLocked(), isBusy(m_phase), text.isEmpty(), unsafeTarget,
                                    RemoteDictationPlan::textIsMultiline(text));

    // The length and the window class only: the words never reach the log.
    const qint64 ageNow = qint64(std::trunc(double(record.createdAt.msecsTo(now())) / 1000.0));
    const QString target = front && front->bundleID ? *front->bundleID : u"none"_s;
    ingestLog().info(u"⌚️", u"%1 — len=%2 age=%3s target=%4"_s.arg(toString(outcome)).arg(text.size()).arg(ageNow).arg(target));

    switch (outcome.kind) {
    case RemoteDictationPlan::Outcome::Kind::drop: return;
    case RemoteDictationPlan::Outcome::Kind::fileOnly:
        if (m_services.fileRecent)
            m_services.fileRecent(record);
        return;
    case RemoteDictationPlan::Outcome::Kind::insert: break;
    }
    m_autoDismiss.reset();
    if (m_services.fileRecent)
        m_services.fileRecent(record);
    m_targetApp = front;
    Q_EMIT targetAppChanged();
    assignPhase(Outcome{Phase::inserting});
    if (!widgetIsHandlingDictationUI && m_services.presentHUD)
        m_services.presentHUD();
    std::optional<qint32> pid;
    if (front && front->pid > 0)
        pid = front->pid;
    fireAndForget(insertRemote(text, pid), u"watch dictation insert"_s);
}

QCoro::Task<> DictationCoordinator::insertRemote(QString text, std::optional<qint32> targetPid)
{
    QPointer<DictationCoordinator> self(this);
    DictationInsertOutcome inserted = DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility);
    if (m_services.insert)
        inserted = co_await m_services.insert(text, targetPid, false);
    if (!self)
        co_return;
    if (inserted.isPaste()) {
        finish(successOutcome(text, false));
    } else {
        Outcome copied{Phase::copiedFallback};
        copied.reason = inserted.copyOnlyReason;
        finish(copied);
    }
}

} // namespace quorvel
