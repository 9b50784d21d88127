/*
 * Builds the header's meta line from the page's entry and the meeting, and signals when either
 * changes so that QML reads it again. The property getter hands the live values and the system
 * clock to a static function, which can thus be given a fixed clock, locale and zone instead.
 */
#include "MacNoteDateRowState.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"
#include "PageModelWatch.h"

#include "notes/NoteDisplay.h"
#include "notes/NoteTextFormat.h"
#include "support/Clock.h"

namespace quorvel {

MacNoteDateRowState::MacNoteDateRowState(QObject *parent)
    : QObject(parent)
{
}

QString MacNoteDateRowState::metaText(const JournalEntry &entry, const std::optional<MeetingMetadata> &meeting,
                                      const Clock &clock, const QLocale &locale, const QString &zoneId)
{
    std::optional<QString> platform;
    if (meeting && meeting->platform)
        platform = meetingPlatformDisplayName(*meeting->platform);
    std::optional<QString> length;
    // A duration of 90 with no stored audio address falls through to the meeting's length; without
    // a meeting the length stays empty.
    if (entry.audioDuration && *entry.audioDuration > 0 && entry.audioURL && !entry.audioURL->isEmpty())
        length = formatNoteDuration(*entry.audioDuration);
    else if (meeting)
        length = meeting->durationText();
    return noteMetaLine({platform, timestampLabel(entry, clock, locale, zoneId), length});
}

QObject *MacNoteDateRowState::pageObject() const
{
    return m_page.data();
}

void MacNoteDateRowState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &MacNoteDateRowState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacNoteDateRowState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::metadataChanged},
                    &MacNoteDateRowState::contentChanged))
        return;
    Q_EMIT meetingChanged();
    Q_EMIT contentChanged();
}

QString MacNoteDateRowState::metaText() const
{
    // The page is required: a meeting alone gives an empty line, while a page alone still gives
    // its time.
    if (!m_page)
        return {};
    return metaText(m_page->entry(), m_meeting ? m_meeting->metadata() : std::nullopt, Clock::system());
}

} // namespace quorvel
