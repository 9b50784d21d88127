#pragma once

#include "meetings/MeetingMetadata.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class MacMeetingModel;
class SafeLinkOpener;

// The header's chips that put a note in context: the page it came from, the meeting's people and its
// join link, who shared it with the user and how the owner shared it. Links open only through the safe
// opener, so a chip whose link is not a web address still shows but opens nothing.
class MacNoteContextLineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY meetingChanged)
    // Each chip: kind ("source", "people", "join", "sharedBy", "publicLink", "sharedWith"), symbol, text,
    // tip and isButton, in the fixed order.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged)
    // The meeting's people for the popover: name, initial, isHost.
    Q_PROPERTY(QVariantList people READ people NOTIFY contentChanged)
    Q_PROPERTY(bool showPeople READ showPeople WRITE setShowPeople NOTIFY showPeopleChanged)
    Q_MOC_INCLUDE("MacMeetingModel.h")

public:
    explicit MacNoteContextLineState(QObject *parent = nullptr);

    // The host as written without a lower-case "www.", else the whole address; then " ↗".
    static QString shortName(const QString &address);
    // The first character upper-cased; "" for an empty name.
    static QString initial(const QString &name);
    // "Shared with " and the names joined by ", ", with a full stop.
    static QString sharedWithTip(const QStringList &names);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);
    // Defaults to the app's opener.
    void setLinkOpener(SafeLinkOpener *opener) { m_opener = opener; }

    QVariantList chips() const;
    QVariantList people() const;
    bool showPeople() const { return m_showPeople; }
    void setShowPeople(bool show);

    std::optional<QUrl> sourceLink() const;
    std::optional<QUrl> joinLink() const;

    // A click on the chip of that kind.
    Q_INVOKABLE void activate(const QString &kind);
    // "Copy Link": the source link's address, trimmed, as plain text only.
    Q_INVOKABLE void copyLink();

Q_SIGNALS:
    void pageChanged();
    void meetingChanged();
    void contentChanged();
    void showPeopleChanged();

private:
    const std::optional<MeetingMetadata> &metadata() const;
    bool openLink(const QUrl &url);

    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
    SafeLinkOpener *m_opener = nullptr;
    bool m_showPeople = false;
};

} // namespace quorvel
