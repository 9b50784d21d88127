#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

namespace quorvel {

class MacMeetingModel;

// The tasks tab of a meeting note: the status line, the review error and the three sections of
// proposals, each row with the buttons of its status (for the note's owner) or a spinner while it is
// under review. Texts with links show through SummaryMarkdownView, so a link opens only through
// SafeLinkOpener.
class MacMeetingActionsTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacMeetingModel.h")
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY meetingChanged)
    Q_PROPERTY(bool canReview READ canReview WRITE setCanReview NOTIFY contentChanged)
    // "loading", "empty" (a load found none), "failed" (the load failed: loadError says why) or "" for none.
    Q_PROPERTY(QString status READ status NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(QString reviewError READ reviewError NOTIFY contentChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY contentChanged)

public:
    explicit MacMeetingActionsTabState(QObject *parent = nullptr);

    MacMeetingModel *meeting() const;
    void setMeeting(MacMeetingModel *meeting);
    bool canReview() const { return m_canReview; }
    void setCanReview(bool canReview);

    QString status() const;
    QString loadError() const;
    QString reviewError() const;
    // [{title, rows: [{id, title, description, assignee, struck, cell}]}]; cell is "spinner", "pending",
    // "approved" or "" (no cell, or nothing in it).
    QVariantList sections() const;

    Q_INVOKABLE void approve(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void undo(const QString &id);

Q_SIGNALS:
    void meetingChanged();
    void contentChanged();

private:
    QPointer<MacMeetingModel> m_meeting;
    bool m_canReview = false;
};

} // namespace quorvel
