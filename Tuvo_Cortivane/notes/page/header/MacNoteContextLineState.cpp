/*
 * Turns a note page and its meeting into context chips and carries out the clicks on them. Chips
 * and people are built anew on each read, and the watched changes of page and meeting all arrive
 * as contentChanged, which has QML read again. A click brings back only the chip's kind, and its
 * target is looked up at that moment. Without a page there are no chips and clicks do nothing,
 * while the people depend on the meeting alone.
 */
#include "MacNoteContextLineState.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"
#include "NotePasteboard.h"
#include "PageModelWatch.h"
#include "SafeLinkOpener.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// QML reads these keys by name, so renaming one here breaks the view without a compile error.
QVariantMap chip(const QString &kind, const QString &symbol, const QString &text, const QString &tip, bool isButton)
{
    return {{u"kind"_s, kind}, {u"symbol"_s, symbol}, {u"text"_s, text}, {u"tip"_s, tip}, {u"isButton"_s, isButton}};
}

// metadata() returns a reference, so the case without a meeting needs an empty value that outlives
// the call.
const std::optional<MeetingMetadata> noMetadata;

} // namespace

MacNoteContextLineState::MacNoteContextLineState(QObject *parent)
    : QObject(parent)
{
}

QString MacNoteContextLineState::shortName(const QString &address)
{
    // The host as written: a parsed address would lower-case it, and only a lower-case "www." goes.
    QString name;
    const qsizetype schemeEnd = address.indexOf(u"://");
    // The authority runs from behind the "://" to the first "/", "?" or "#", or to the end. After
    // "https" the mark is found at 5, so it starts at 8.
    if (schemeEnd > 0) {
        const qsizetype start = schemeEnd + 3;
        qsizetype end = start;
        while (end < address.size() && address.at(end) != u'/' && address.at(end) != u'?' && address.at(end) != u'#')
            ++end;
        QString authority = address.mid(start, end - start);
        // Drops a user part. Without an "@" the search gives -1, and -1 + 1 = 0 keeps the whole
        // text.
        authority = authority.mid(authority.lastIndexOf(u'@') + 1);
        // A bracketed IPv6 host has colons of its own, so cutting at the first one would leave a
        // fragment; it keeps its port as well.
        if (!authority.startsWith(u'[')) {
            if (const qsizetype colon = authority.indexOf(u':'); colon >= 0)
                authority.truncate(colon);
        }
        name = authority;
    }
    if (name.isEmpty())
        name = address;
    if (name.startsWith(u"www."))
        name.remove(0, 4);
    return name + u" ↗"_s;
}

QString MacNoteContextLineState::initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    // One user-perceived character, so an emoji or an accented letter stays whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString MacNoteContextLineState::sharedWithTip(const QStringList &names)
{
    return u"Shared with "_s + names.join(u", "_s) + u"."_s;
}

QObject *MacNoteContextLineState::pageObject() const
{
    return m_page.data();
}

void MacNoteContextLineState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this,
                   {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::publicShareLinkChanged,
                    &ChatDetailViewModel::entryCollaboratorsChanged},
                   &MacNoteContextLineState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void MacNoteContextLineState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::metadataChanged},
                    &MacNoteContextLineState::contentChanged))
        return;
    Q_EMIT meetingChanged();
    Q_EMIT contentChanged();
}

void MacNoteContextLineState::setShowPeople(bool show)
{
    // Setting the same value emits nothing, which lets a two-way binding with the popover settle.
    if (m_showPeople == show)
        return;
    m_showPeople = show;
    Q_EMIT showPeopleChanged();
}

const std::optional<MeetingMetadata> &MacNoteContextLineState::metadata() const
{
    return m_meeting ? m_meeting->metadata() : noMetadata;
}

std::optional<QUrl> MacNoteContextLineState::sourceLink() const
{
    return m_page ? m_page->entry().sharedURL() : std::nullopt;
}

std::optional<QUrl> MacNoteContextLineState::joinLink() const
{
    const std::optional<MeetingMetadata> &meeting = metadata();
    if (!meeting || !meeting->meetingURL || meeting->meetingURL->isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text where the default mode would try to repair it. Only the
    // form is checked here; which schemes may open is left to the opener.
    const QUrl url(*meeting->meetingURL, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QVariantList MacNoteContextLineState::chips() const
{
    QVariantList chips;
    if (!m_page)
        return chips;
    // The chip shows the short name, while its tip carries the full percent-encoded address.
    if (const std::optional<QUrl> link = sourceLink())
        chips.append(chip(u"source"_s, u"link"_s, shortName(link->toString()), link->toString(QUrl::FullyEncoded), true));
    const std::optional<MeetingMetadata> &meeting = metadata();
    if (meeting) {
        // No participants means no chip; 1 gives "1 person" and 3 gives "3 people".
        const qsizetype count = meeting->sortedParticipants().size();
        if (count > 0)
            chips.append(chip(u"people"_s, u"person.2"_s,
                              QString::number(count) + (count == 1 ? u" person"_s : u" people"_s), {}, true));
        // The join chip is left out once the meeting has a recording source. Metadata being
        // present implies that m_meeting is set, as the fallback value is empty.
        if (const std::optional<QUrl> join = joinLink(); join && !m_meeting->recordingSource())
            chips.append(chip(u"join"_s, u"video"_s, u"Join ↗"_s, join->toString(QUrl::FullyEncoded), true));
    }
    // This chip is information only: it is no button, and activate() has no branch for its kind.
    if (const std::optional<SharedEntry> shared = m_page->sharedEntry()) {
        QString text = u"Shared by "_s + shared->ownerDisplayName();
        if (!m_page->canEdit())
            text += u" · view only"_s;
        chips.append(chip(u"sharedBy"_s, u"person.crop.circle.badge.checkmark"_s, text, {}, false));
    }
    if (m_page->isOwner() && m_page->sharing().publicShareLink())
        chips.append(chip(u"publicLink"_s, u"globe"_s, u"Public link"_s,
                          u"Anyone with the link can read this note. Click to copy or stop sharing."_s, true));
    // Two collaborators give the text "Shared with 2", and the tip lists their names.
    if (m_page->isOwner() && !m_page->sharing().entryCollaborators().isEmpty()) {
        QStringList names;
        for (const EntryCollaborator &collaborator : m_page->sharing().entryCollaborators())
            names.append(collaborator.displayName());
        chips.append(chip(u"sharedWith"_s, u"person.badge.plus"_s,
                          u"Shared with "_s + QString::number(names.size()), sharedWithTip(names), true));
    }
    return chips;
}

QVariantList MacNoteContextLineState::people() const
{
    QVariantList rows;
    const std::optional<MeetingMetadata> &meeting = metadata();
    if (!meeting)
        return rows;
    // Uses the same participant list as the people chip, so the popover's rows agree with the
    // chip's count.
    for (const MeetingParticipant &person : meeting->sortedParticipants())
        rows.append(QVariantMap{{u"name"_s, person.name}, {u"initial"_s, initial(person.name)}, {u"isHost"_s, person.isHost}});
    return rows;
}

bool MacNoteContextLineState::openLink(const QUrl &url)
{
    // The opener is a borrowed pointer, so whoever sets one must keep it alive while this object
    // may use it.
    return (m_opener ? *m_opener : SafeLinkOpener::shared()).open(url);
}

void MacNoteContextLineState::activate(const QString &kind)
{
    if (!m_page)
        return;
    if (kind == u"source") {
        if (const std::optional<QUrl> link = sourceLink())
            openLink(*link);
    } else if (kind == u"join") {
        if (const std::optional<QUrl> link = joinLink())
            openLink(*link);
    } else if (kind == u"people") {
        setShowPeople(true);
    } else if (kind == u"publicLink") {
        // Ownership is asked again, since it may have changed after the chip was drawn.
        if (m_page->isOwner())
            m_page->sheets().setActiveActionSheet(ChatDetailActionSheet::shareLink);
    } else if (kind == u"sharedWith") {
        if (m_page->isOwner())
            m_page->sheets().setActiveActionSheet(ChatDetailActionSheet::shareCollaborator);
    }
}

void MacNoteContextLineState::copyLink()
{
    // Copies the same encoded form that the source chip's tip shows; without a source link the
    // pasteboard is left alone.
    if (const std::optional<QUrl> link = sourceLink())
        NotePasteboard::copyPlainText(link->toString(QUrl::FullyEncoded));
}

} // namespace quorvel
