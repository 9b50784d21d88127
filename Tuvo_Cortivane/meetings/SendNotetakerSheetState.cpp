/*
 * Takes a link and a title from the sheet's fields through checking, consent and an asynchronous
 * request, and turns the reply into a success or error text. `submit` works on trimmed copies and
 * hands a step to the consent gate; that step starts `send`, which waits for the backend.
 * `m_isSubmitting` holds back a second request while one is running, and `m_presentation` ties a
 * reply to the showing of the sheet that asked for it.
 */
#include "SendNotetakerSheetState.h"

#include "capture/RecordingConsentGate.h"
#include "meetings/MeetingLinkDetector.h"
#include "meetings/MeetingMetadata.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

SendNotetakerSheetState::SendNotetakerSheetState(QObject *parent)
    : QObject(parent)
{
}

void SendNotetakerSheetState::setMeetingURL(const QString &url)
{
    if (url == m_meetingURL)
        return;
    m_meetingURL = url;
    Q_EMIT changed();
}

void SendNotetakerSheetState::setCustomTitle(const QString &title)
{
    if (title == m_customTitle)
        return;
    m_customTitle = title;
    Q_EMIT changed();
}

bool SendNotetakerSheetState::canSend() const
{
    return MeetingLinkDetector::platform(m_meetingURL).has_value() && !m_isSubmitting;
}

QString SendNotetakerSheetState::platformName() const
{
    const std::optional<MeetingPlatform> platform = MeetingLinkDetector::platform(m_meetingURL);
    return platform ? meetingPlatformDisplayName(*platform) : QString();
}

void SendNotetakerSheetState::reset()
{
    // A request still running is not cancelled; the new number makes its reply stale. The backend
    // is kept.
    ++m_presentation;
    m_meetingURL.clear();
    m_customTitle.clear();
    m_isSubmitting = false;
    m_errorMessage.reset();
    m_successDetail.reset();
    Q_EMIT changed();
}

void SendNotetakerSheetState::submit()
{
    if (m_isSubmitting)
        return;
    const QString link = trimmedWhitespaceAndNewlines(m_meetingURL);
    const QString title = trimmedWhitespaceAndNewlines(m_customTitle);
    if (!MeetingLinkDetector::platform(link)) {
        m_errorMessage = notAMeetingLink;
        Q_EMIT changed();
        return;
    }
    m_errorMessage.reset();
    Q_EMIT changed();
    // The app's backend is filled in here rather than at construction, so one given through
    // `setBackend` beforehand is used instead.
    if (!m_backend.createRecallBot)
        m_backend = appBackend();
    QPointer<SendNotetakerSheetState> self = this;
    const std::optional<QString> sentTitle = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    // The gate may run this step later, so it holds the link and title as they were at submission
    // and tests again that the sheet exists. The second submitting test keeps two granted steps
    // from starting two requests.
    auto sendStep = [self, link, sentTitle] {
        if (self && !self->m_isSubmitting)
            fireAndForget(send(self, link, sentTitle), u"SendNotetakerSheet.send"_s);
    };
    if (m_backend.consent)
        m_backend.consent->gate(sendStep);
    else
        sendStep();
}

QCoro::Task<> SendNotetakerSheetState::send(QPointer<SendNotetakerSheetState> self, QString link, std::optional<QString> title)
{
    self->m_isSubmitting = true;
    Q_EMIT self->changed();
    const quint64 presentation = self->m_presentation;
    // A copy, because the request and the notification must still work after the sheet is gone.
    const Backend backend = self->m_backend;
    try {
        QCoro::Task<MeetingBotGateway::CreateRecallBotResult> request = backend.createRecallBot(link, title);
        const MeetingBotGateway::CreateRecallBotResult result = co_await std::move(request);
        // Note lists reload even when the sheet has gone meanwhile.
        if (backend.notifications)
            backend.notifications->post(u"JournalEntriesRefreshed"_s);
        // A request sent in presentation 3 and answered after a reset to 4 stops here, leaving the
        // new showing's fields and submitting flag untouched.
        if (!self || self->m_presentation != presentation)
            co_return;
        self->m_isSubmitting = false;
        self->m_successDetail = successDetailFor(result);
    } catch (...) {
        if (!self || self->m_presentation != presentation)
            co_return;
        self->m_isSubmitting = false;
        self->m_errorMessage = errorMessageFor(std::current_exception());
    }
    Q_EMIT self->changed();
}

QString SendNotetakerSheetState::successDetailFor(const MeetingBotGateway::CreateRecallBotResult &result)
{
    // A reply without the flag counts as a new bot.
    if (result.deduped.value_or(false))
        return reusedBot;
    return u"The bot is on its way. Entry "_s + upperText(result.entryId).left(8)
           + u" will update in Notes as the meeting progresses."_s;
}

// Matches words in the error's description, case-sensitively and in order, so a text with both
// "Unsupported" and "rejected" gets the link message. Rewording those errors elsewhere would send
// them to the general sentence at the end.
QString SendNotetakerSheetState::errorMessageFor(const std::exception_ptr &error)
{
    const QString description = describeError(error);
    if (description.contains(u"Unsupported"_s))
        return notAMeetingLink;
    if (description.contains(u"not configured"_s))
        return u"Notetaker service isn't configured yet. Set RECALL_AI_API_KEY in Supabase."_s;
    if (description.contains(u"rejected"_s))
        return meetingBotServiceName + u" rejected the request. Double-check the meeting URL."_s;
    return u"Couldn't dispatch the notetaker: "_s + description;
}

} // namespace quorvel
