/*
 * Classifies a note, together with any meeting metadata, into one content kind and caches the
 * texts that go with it. The page and meeting setters hand refresh() to the watch helpers and also
 * call it themselves; refresh() then updates the transcript child and announces the result. The
 * static functions hold the rules and work from their arguments alone, so they can be used without
 * a page. The status text and reflow flag are not cached: they read the page's entry on each call.
 */
#include "MacNoteTranscriptTabState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"
#include "MacMeetingTranscriptState.h"

#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "sharing/NoteShareText.h"
#include "support/TextRules.h"

namespace quorvel {

MacNoteTranscriptTabState::MacNoteTranscriptTabState(QObject *parent)
    : QObject(parent)
    , m_transcript(new MacMeetingTranscriptState(this))
{
}

QObject *MacNoteTranscriptTabState::pageObject() const
{
    return m_page.data();
}

void MacNoteTranscriptTabState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &MacNoteTranscriptTabState::refresh))
        return;
    // A handler of pageChanged still reads the cached content from before the refresh() below;
    // contentChanged tells it when the new values are ready.
    Q_EMIT pageChanged();
    refresh();
}

void MacNoteTranscriptTabState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this, {&MacMeetingModel::metadataChanged}, &MacNoteTranscriptTabState::refresh))
        return;
    Q_EMIT pageChanged();
    refresh();
}

void MacNoteTranscriptTabState::setPlayer(MacNotePlayer *player)
{
    if (m_player == player)
        return;
    m_player = player;
    // The player goes straight to the transcript. It has no part in choosing the content, so no
    // refresh is needed.
    m_transcript->setPlayer(player);
    Q_EMIT pageChanged();
}

void MacNoteTranscriptTabState::refresh()
{
    // Taken once per refresh, so the choice of content and the segments passed on come from the
    // same snapshot.
    const std::optional<MeetingMetadata> meeting = metadata();
    if (m_page) {
        const JournalEntry &note = m_page->entry();
        m_content = content(note, meeting);
        m_sourceText = sourceText(note);
        m_additions = additions(note);
        m_sharedNote = m_content == Content::link
                           ? NoteShareText::userNote(note.rawContent, note.sharedURL()).value_or(QString())
                           : QString();
    } else {
        // With no page the content is text even when a meeting has speaker segments, so the
        // transcript is emptied below too.
        m_content = Content::text;
        m_sourceText.clear();
        m_additions.clear();
        m_sharedNote.clear();
    }
    // Must follow the choice of m_content and precede the signal, so that handlers find content
    // and transcript in step.
    refreshTranscript(meeting);
    Q_EMIT contentChanged();
}

void MacNoteTranscriptTabState::refreshTranscript(const std::optional<MeetingMetadata> &meeting)
{
    if (m_content == Content::meeting) {
        // Both dereferences rely on content() answering meeting just when the metadata and a
        // non-empty segment list are present. Loosening that test would break this line.
        m_transcript->setSegments(*meeting->speakerSegments);
        m_transcript->setSource(MacMeetingModel::recordingSource(meeting));
    } else {
        m_transcript->setSegments({});
        m_transcript->setSource(std::nullopt);
    }
}

std::optional<MeetingMetadata> MacNoteTranscriptTabState::metadata() const
{
    return m_meeting ? m_meeting->metadata() : std::nullopt;
}

QString MacNoteTranscriptTabState::sourceText(const JournalEntry &note)
{
    // With no parts or a single one the raw content is used as it is; parts "A" and "B" give "A",
    // a blank line, then "B".
    if (note.allRawContent.size() < 2)
        return note.rawContent;
    return note.allRawContent.join(QStringLiteral("\n\n"));
}

QStringList MacNoteTranscriptTabState::additions(const JournalEntry &note)
{
    QStringList added;
    // Starts at 1 because the first piece is not an addition. The pieces "A", " " and "C " yield
    // just "C".
    for (qsizetype index = 1; index < note.allRawContent.size(); ++index) {
        QString part = trimmedWhitespaceAndNewlines(note.allRawContent.at(index));
        if (!part.isEmpty())
            added.append(std::move(part));
    }
    return added;
}

bool MacNoteTranscriptTabState::isVoiceLike(const JournalEntry &note)
{
    return note.sourceType == EntrySourceType::voice || note.sourceType == EntrySourceType::meeting;
}

// The order of the tests is the rule: a shared note stays a link even if it has speaker segments
// or is still being processed, and speaker segments win over a running process.
MacNoteTranscriptTabState::Content MacNoteTranscriptTabState::content(const JournalEntry &note,
                                                                      const std::optional<MeetingMetadata> &meeting)
{
    if (note.sourceType == EntrySourceType::share || note.sharedURL())
        return Content::link;
    if (meeting && meeting->speakerSegments && !meeting->speakerSegments->isEmpty())
        return Content::meeting;
    // A note in progress that already has real text falls through to text, so the status line does
    // not hide it.
    if (isInProgress(note.processingStatus)
        && (hasPlaceholderContent(note) || trimmedWhitespaceAndNewlines(sourceText(note)).isEmpty()))
        return Content::producing;
    // Placeholder content gets here once processing is no longer running. A note that is neither
    // voice nor meeting shows it as plain text.
    if (hasPlaceholderContent(note) && isVoiceLike(note))
        return Content::noTranscript;
    return Content::text;
}

QString MacNoteTranscriptTabState::contentName() const
{
    switch (m_content) {
    case Content::link:
        return QStringLiteral("link");
    case Content::meeting:
        return QStringLiteral("meeting");
    case Content::producing:
        return QStringLiteral("producing");
    case Content::noTranscript:
        return QStringLiteral("noTranscript");
    case Content::text:
        return QStringLiteral("text");
    }
    return QStringLiteral("text");
}

QString MacNoteTranscriptTabState::statusText() const
{
    if (!m_page)
        return {};
    return isVoiceLike(m_page->entry()) ? QStringLiteral("Transcribing…") : QStringLiteral("Getting the text…");
}

bool MacNoteTranscriptTabState::reflow() const
{
    return m_page && isVoiceLike(m_page->entry());
}

} // namespace quorvel
