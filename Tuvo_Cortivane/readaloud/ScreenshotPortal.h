#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <qcoro/qcorotask.h>

namespace quorvel {

class DesktopPortalRequest;

// The desktop portal's interactive screenshot, for Wayland sessions: the compositor lets the user pick an area and
// tells us where it put the picture. One request per object. UI thread.
class ScreenshotPortal final : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        enum class Kind {
            picture,   // `file`: the portal's picture, a local file
            cancelled, // the user cancelled, or close() ended the request
            ended,     // the portal ended the request some other way (refused, no permission)
            failed,    // the portal could not be asked; `message` says why
            missing    // no portal runs, or it has no screenshot interface
        };
        Kind kind = Kind::cancelled;
        QString file;
        QString message;
    };

    explicit ScreenshotPortal(QDBusConnection bus, QObject *parent = nullptr);
    ~ScreenshotPortal() override;

    QCoro::Task<Answer> take();
    // Ends the request under way; take() answers `cancelled`.
    void close();

private:
    QDBusConnection m_bus;
    QPointer<DesktopPortalRequest> m_request;
    bool m_closed = false;
};

} // namespace quorvel
