/*
 * Picks the one error sentence the header shows from several sources on the page and the meeting.
 * Changes in the watched sources all arrive as contentChanged, after which message() walks them in
 * a fixed order and returns the first one set.
 */
#include "MacNoteErrorLineState.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"
#include "PageModelWatch.h"

namespace quorvel {

MacNoteErrorLineState::MacNoteErrorLineState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacNoteErrorLineState::pageObject() const
{
    return m_page.data();
}

void MacNoteErrorLineState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this,
                   {&ChatDetailViewModel::topBannerChanged, &ChatDetailViewModel::projectErrorChanged,
                    &ChatDetailViewModel::manualEntryErrorChanged, &ChatDetailViewModel::entryReferenceErrorChanged,
                    &ChatDetailViewModel::unsavedNoticeChanged},
                   &MacNoteErrorLineState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacNoteErrorLineState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::loadErrorChanged},
                    &MacNoteErrorLineState::contentChanged))
        return;
    Q_EMIT meetingChanged();
    Q_EMIT contentChanged();
}

std::optional<QString> MacNoteErrorLineState::message() const
{
    if (m_page) {
        // The banner outranks the project error. The list holds pointers, so only the winner is
        // copied.
        for (const std::optional<QString> *source : {&m_page->sheets().topBanner(), &m_page->projects().projectError()}) {
            if (*source)
                return *source;
        }
        // An edit still owed to the backend is said as long as it is owed, after the failure's sentence.
        const QString unsaved = m_page->autosave().unsavedNotice();
        // An error "A" with a notice "B" gives "A B"; either one alone is returned as it is.
        if (const std::optional<QString> &edit = m_page->autosave().manualEntryError())
            return unsaved.isEmpty() ? *edit : *edit + u' ' + unsaved;
        if (!unsaved.isEmpty())
            return unsaved;
        if (const std::optional<QString> &link = m_page->links().entryReferenceError())
            return *link;
    }
    // The meeting's load error comes last, and is the only source when no page is set.
    if (m_meeting && m_meeting->loadError())
        return m_meeting->loadError();
    return std::nullopt;
}

bool MacNoteErrorLineState::canDismiss() const
{
    // Only the banner can be dismissed. It ranks first in message(), so when this is true it is
    // the sentence on show, and clearing it uncovers the next one.
    return m_page && m_page->sheets().topBanner().has_value();
}

void MacNoteErrorLineState::dismiss()
{
    if (m_page)
        m_page->setTopBanner(std::nullopt);
}

} // namespace quorvel
