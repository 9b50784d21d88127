#pragma once

#include "MeetingCompanionSession.h"

#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

class QMimeData;

namespace quorvel {

// Lies over the whole companion panel and takes every drag, so the text fields under it never receive a
// dropped file or text. Files, web links and image data are attached through the session; anything else is
// refused. Takes no mouse buttons: clicks reach the panel below.
class CompanionDropArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::MeetingCompanionSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool dropTargeted READ dropTargeted NOTIFY dropTargetedChanged)

public:
    explicit CompanionDropArea(QQuickItem *parent = nullptr);

    MeetingCompanionSession *session() const;
    void setSession(MeetingCompanionSession *session);
    bool dropTargeted() const { return m_dropTargeted; }

    // Whether a drag carries something to attach: a URL or image data.
    static bool carriesAttachment(const QMimeData &data);
    // Takes what was dropped, in order: each URL (a local file as a file, anything else as a link), else
    // the image data. False when nothing could be taken.
    static bool intake(const QMimeData &data, MeetingCompanionSession &session);

Q_SIGNALS:
    void sessionChanged();
    void dropTargetedChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setDropTargeted(bool targeted);

    QPointer<MeetingCompanionSession> m_session;
    bool m_dropTargeted = false;
};

} // namespace quorvel
