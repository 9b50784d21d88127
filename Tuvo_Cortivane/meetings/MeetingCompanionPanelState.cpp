/*
 * Feeds a QML panel by computing each property on demand from the capture reading, the companion
 * session or the settings store, and by passing the panel's requests back to them. A change in the
 * capture reading is relayed as `changed`, while session changes arrive as `countsChanged` or
 * through `followError`. The session is held in a QPointer and may be absent or go away, so its
 * accessors fall back to an empty text or a zero count. `m_shownError` remembers the refusal on
 * show, which both the timed clearing and the destructor compare against before they clear.
 */
#include "MeetingCompanionPanelState.h"

#include "CompanionAttachmentsModel.h"
#include "CompanionCaptureReading.h"
#include "MeetingCompanionSession.h"
#include "meetings/NotetakerSettingsStore.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "TextInsertionService.h"


namespace quorvel {

namespace {

// With word "Image", count 2 and limit 5 this gives "Image 2/5".
QString companionCounter(const QString &word, qsizetype count, int limit)
{
    return word + QLatin1Char(' ') + QString::number(count) + QLatin1Char('/') + QString::number(limit);
}

} // namespace

// `m_setup` is declared first and so is initialised first; the later initialisers must read from
// it, as `setup` has been moved from by then.
MeetingCompanionPanelState::MeetingCompanionPanelState(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_session(m_setup.session)
    , m_capture(new CompanionCaptureReading(m_setup.coordinator, [this] { Q_EMIT changed(); }, this))
    , m_attachments(new CompanionAttachmentsModel(m_setup.session, this))
{
    if (!m_setup.readClipboardText)
        m_setup.readClipboardText = &TextInsertionService::clipboardText;
    if (m_session) {
        // The editor loads the notes once; afterwards it is the one writing them.
        m_initialNoteText = m_session->draft().noteText;
        connect(m_session, &MeetingCompanionSession::lastActionErrorChanged, this, &MeetingCompanionPanelState::followError);
        connect(m_session, &MeetingCompanionSession::draftChanged, this, &MeetingCompanionPanelState::countsChanged);
    }
    if (m_setup.notetaker) {
        connect(m_setup.notetaker, &NotetakerSettingsStore::companionOpensAutomaticallyChanged, this,
                &MeetingCompanionPanelState::opensAutomaticallyChanged);
    }
    // Picks up a refusal the session already held before the connections were made, so that it
    // gets its timed clearing too.
    followError();
}

MeetingCompanionPanelState::~MeetingCompanionPanelState()
{
    // The pending wait captures `this`, so it is dropped first. The session's error is cleared
    // only if it is still the one shown here.
    m_errorClear.reset();
    if (m_session && !m_shownError.isEmpty() && m_session->lastActionErrorText() == m_shownError)
        m_session->clearLastActionError();
}

QString MeetingCompanionPanelState::title() const
{
    const QString title = m_capture->isMeeting() ? m_capture->meetingTitle() : QString();
    return title.isEmpty() ? QStringLiteral("Meeting") : title;
}

bool MeetingCompanionPanelState::recording() const
{
    return m_capture->recording();
}

bool MeetingCompanionPanelState::paused() const
{
    return m_capture->isPaused();
}

QString MeetingCompanionPanelState::elapsedText() const
{
    return companionElapsedText(m_capture->recordingDuration());
}

// The first match wins: a full disk hides a reconnecting engine, which hides silence.
QString MeetingCompanionPanelState::warning() const
{
    if (!recording())
        return {};
    if (const QString refused = m_capture->diskFullSentence(); !refused.isEmpty())
        return refused;
    if (m_capture->engineReconnecting())
        return QStringLiteral("Reconnecting audio…");
    if (m_capture->engineSilent())
        return QStringLiteral("No audio for 2 min — check your mic");
    return {};
}

bool MeetingCompanionPanelState::canDiscard() const
{
    const QString phase = m_capture->phase();
    return phase == QLatin1String("recording") || phase == QLatin1String("error");
}

double MeetingCompanionPanelState::level() const
{
    return m_capture->audioLevel();
}

double MeetingCompanionPanelState::time() const
{
    return m_capture->recordingDuration();
}

QString MeetingCompanionPanelState::pauseHelp() const
{
    return paused() ? QStringLiteral("Resume recording") : QStringLiteral("Pause — the paused stretch is not recorded");
}

QString MeetingCompanionPanelState::stopLabel() const
{
    return m_capture->phase() == QLatin1String("uploading") ? QStringLiteral("Saving…") : QStringLiteral("Stop & save");
}

QString MeetingCompanionPanelState::lastActionError() const
{
    return m_session ? m_session->lastActionErrorText() : QString();
}

bool MeetingCompanionPanelState::opensAutomatically() const
{
    return m_setup.notetaker ? m_setup.notetaker->companionOpensAutomatically() : true;
}

void MeetingCompanionPanelState::setOpensAutomatically(bool on)
{
    if (m_setup.notetaker)
        m_setup.notetaker->setCompanionOpensAutomatically(on);
}

QString MeetingCompanionPanelState::imageCounter() const
{
    return companionCounter(QStringLiteral("Image"), m_session ? m_session->draft().images.size() : 0, MeetingCompanionDraft::maxImages);
}

QString MeetingCompanionPanelState::fileCounter() const
{
    return companionCounter(QStringLiteral("File"), m_session ? m_session->draft().documents.size() : 0,
                   MeetingCompanionDraft::maxDocuments);
}

QString MeetingCompanionPanelState::linkCounter() const
{
    return companionCounter(QStringLiteral("Link"), m_session ? m_session->draft().links.size() : 0, MeetingCompanionDraft::maxLinks);
}

void MeetingCompanionPanelState::togglePause()
{
    // Without an engine there is nothing to pause, and the request is dropped.
    if (!m_capture->isMeeting() || !recording() || !m_capture->engine())
        return;
    // The slot is looked up by name at run time, so renaming `setPaused` or changing its bool
    // parameter would still compile but break pausing.
    QMetaObject::invokeMethod(m_capture->engine(), "setPaused", Q_ARG(bool, !m_capture->enginePaused()));
}

void MeetingCompanionPanelState::stop()
{
    // The call below is a toggle, so a press that arrives outside a recording must not reach it.
    if (recording())
        m_capture->toggleVoiceNote();
}

void MeetingCompanionPanelState::discard()
{
    if (canDiscard() && m_capture->coordinator())
        QMetaObject::invokeMethod(m_capture->coordinator(), "cancelCapture");
}

void MeetingCompanionPanelState::setNoteText(const QString &text)
{
    if (m_session && m_session->draft().noteText != text)
        m_session->setNoteText(text);
}

void MeetingCompanionPanelState::submitLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && m_session)
        m_session->addLink(trimmed);
}

// The prefix is tested on a lower-cased copy, so "HTTP" matches as well, but the result keeps the
// clipboard's own case. A blank clipboard, or a word such as "hello", leaves `current` in place.
QString MeetingCompanionPanelState::linkFieldText(const QString &clipboard, const QString &current)
{
    const QString trimmed = clipboard.trimmed();
    return trimmed.toLower().startsWith(QLatin1String("http")) ? trimmed : current;
}

void MeetingCompanionPanelState::offerLinkField(const QString &current)
{
    fireAndForget(offerLinkFrom(QPointer(this), m_setup.readClipboardText, current), QStringLiteral("MeetingCompanionPanelState"));
}

// `read` is kept in the coroutine's frame, so whatever the function captured outlives the task it
// returned. `self` is tested after the wait because the panel may have closed meanwhile. The
// signal returns `current` too, letting a receiver notice that the field was edited during the
// read.
QCoro::Task<> MeetingCompanionPanelState::offerLinkFrom(QPointer<MeetingCompanionPanelState> self,
                                                       std::function<QCoro::Task<QString>()> read, QString current)
{
    QCoro::Task<QString> reading = read();
    const QString clipboard = co_await std::move(reading);
    if (self)
        Q_EMIT self->linkFieldOffered(current, linkFieldText(clipboard, current));
}

void MeetingCompanionPanelState::addPickedImages(const QList<QUrl> &files)
{
    for (const QUrl &file : files) {
        // Files that are not local are skipped without a message, and the rest of the list still
        // goes through.
        if (m_session && file.isLocalFile())
            m_session->startAddingPickedImage(file);
    }
}

void MeetingCompanionPanelState::addDocuments(const QList<QUrl> &files)
{
    for (const QUrl &file : files) {
        if (m_session && file.isLocalFile())
            m_session->startAddingDocument(file);
    }
}

// Runs at construction and at each error change of the session. If text A appears at 0 s and B at
// 3 s, B gets a new wait ending at 7 s; were A's wait to fire at 4 s, its comparison would find B
// and leave it alone.
void MeetingCompanionPanelState::followError()
{
    const QString text = lastActionError();
    Q_EMIT lastActionErrorChanged();
    // The same text reported again does not restart its wait.
    if (text == m_shownError)
        return;
    // An empty text is recorded as well, so the same refusal coming back after a clearing counts
    // as new and gets its own wait.
    m_shownError = text;
    // An emptied text leaves the wait alone: it may be the wait's own clearing that emptied it.
    if (text.isEmpty() || !m_setup.clock)
        return;
    // Each text gets its own 4 s; a wait never clears a newer text.
    m_errorClear = m_setup.clock->singleShot(errorLifetime, [this, text] {
        if (m_session && m_session->lastActionErrorText() == text)
            m_session->clearLastActionError();
    });
}

} // namespace quorvel
