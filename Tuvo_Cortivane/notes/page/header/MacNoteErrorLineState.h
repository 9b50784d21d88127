#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class MacMeetingModel;

// The note page's one red line: the first present of the page's banner, project, hand-written note
// (with the line of an edit still owed) and link errors, then the meeting's load error. Only the banner can be dismissed here.
class MacNoteErrorLineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY meetingChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY contentChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY contentChanged)
    Q_PROPERTY(bool canDismiss READ canDismiss NOTIFY contentChanged)
    Q_MOC_INCLUDE("MacMeetingModel.h")

public:
    explicit MacNoteErrorLineState(QObject *parent = nullptr);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);

    // A present message wins even when empty.
    std::optional<QString> message() const;
    QString messageText() const { return message().value_or(QString()); }
    bool hasMessage() const { return message().has_value(); }
    // Exactly when the banner is the message shown.
    bool canDismiss() const;

    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void pageChanged();
    void meetingChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
};

} // namespace quorvel
