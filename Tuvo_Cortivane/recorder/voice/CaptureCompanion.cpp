// The capture coordinator's side of the meeting companion: its panel, and what becomes of its uploads.
#include "VoiceCaptureCoordinator.h"

#include "CaptureSurfaces.h"
#include "MeetingCompanionSession.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

namespace quorvel {

void VoiceCaptureCoordinator::showCompanion()
{
    if (!m_captureKind.meeting || !m_companionSession)
        return;
    m_companionPanelOpen = true;
    surfaces().openCompanionPanel(m_companionSession.get());
}

void VoiceCaptureCoordinator::closeCompanion()
{
    if (m_companionPanelOpen) {
        m_companionPanelOpen = false;
        surfaces().closeCompanionPanel();
    }
    std::shared_ptr<MeetingCompanionSession> session = std::move(m_companionSession);
    m_companionSession.reset();
    if (session)
        fireAndForget(discardCompanion(std::move(session)), QStringLiteral("VoiceCaptureCoordinator"));
}

void VoiceCaptureCoordinator::dismissCompanion()
{
    // The queued note refers to the uploads now: they stay.
    if (m_companionPanelOpen) {
        m_companionPanelOpen = false;
        surfaces().closeCompanionPanel();
    }
    m_companionSession.reset();
}

QCoro::Task<> VoiceCaptureCoordinator::discardCompanion(std::shared_ptr<MeetingCompanionSession> session)
{
    QCoro::Task<> discarding = session->discard();
    co_await std::move(discarding);
}

QCoro::Task<VoiceCaptureCoordinator::CompanionOutcome>
VoiceCaptureCoordinator::finishCompanion(std::shared_ptr<MeetingCompanionSession> session, MeetingCaptureContext context,
                                         double durationSeconds)
{
    CompanionOutcome outcome{session->entryId(), context.metadataSeed(durationSeconds), std::nullopt};
    try {
        QCoro::Task<MeetingCompanionFinish> finishing = session->finish(context, durationSeconds);
        MeetingCompanionFinish finished = co_await std::move(finishing);
        outcome.seed = std::move(finished.seed);
        outcome.firstImagePath = std::move(finished.firstImagePath);
    } catch (const std::exception &error) {
        // The recording is kept under the companion's id; only what the companion added is missing.
        Logger(QStringLiteral("VoiceCaptureCoordinator"))
            .warning(u"⚠️", QStringLiteral("companion couldn't finish: ") + QString::fromUtf8(error.what()));
    }
    co_return outcome;
}

} // namespace quorvel
