#include "CompanionDropArea.h"

#include "MeetingCompanionSession.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>

namespace quorvel {

namespace {

// The first image format the data carries, as bytes in that format; Qt's own image type comes as an image.
QImage droppedImage(const QMimeData &data)
{
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData());
    for (const QString &format : data.formats()) {
        if (format.startsWith(QLatin1String("image/")))
            return QImage::fromData(data.data(format));
    }
    return {};
}

bool carriesDroppedImage(const QMimeData &data)
{
    if (data.hasImage())
        return true;
    const QStringList formats = data.formats();
    return std::any_of(formats.begin(), formats.end(), [](const QString &format) { return format.startsWith(QLatin1String("image/")); });
}

} // namespace

CompanionDropArea::CompanionDropArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

MeetingCompanionSession *CompanionDropArea::session() const
{
    return m_session.data();
}

void CompanionDropArea::setSession(MeetingCompanionSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

bool CompanionDropArea::carriesAttachment(const QMimeData &data)
{
    return data.hasUrls() || carriesDroppedImage(data);
}

bool CompanionDropArea::intake(const QMimeData &data, MeetingCompanionSession &session)
{
    const QList<QUrl> urls = data.urls();
    if (!urls.isEmpty()) {
        for (const QUrl &url : urls) {
            // Only a local file is ever read; any other address is offered as a link.
            if (url.isLocalFile())
                session.startAddingFile(url);
            else
                session.addLink(url.toString());
        }
        return true;
    }
    if (carriesDroppedImage(data)) {
        // A null image is refused by the session as unreadable.
        session.startAddingImage(droppedImage(data));
        return true;
    }
    return false;
}

void CompanionDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken whatever it carries, so no field below gets it.
    event->accept();
    const bool attachable = event->mimeData() && carriesAttachment(*event->mimeData());
    event->setDropAction(attachable ? Qt::CopyAction : Qt::IgnoreAction);
    setDropTargeted(attachable);
}

void CompanionDropArea::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
    event->setDropAction(m_dropTargeted ? Qt::CopyAction : Qt::IgnoreAction);
}

void CompanionDropArea::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropTargeted(false);
}

void CompanionDropArea::dropEvent(QDropEvent *event)
{
    setDropTargeted(false);
    const bool taken = m_session && event->mimeData() && intake(*event->mimeData(), *m_session);
    event->setDropAction(taken ? Qt::CopyAction : Qt::IgnoreAction);
    event->accept();
}

void CompanionDropArea::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    Q_EMIT dropTargetedChanged();
}

} // namespace quorvel
