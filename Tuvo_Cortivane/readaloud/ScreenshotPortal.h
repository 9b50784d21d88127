#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <qcoro/qcorotask.h>

namespace quorvel {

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
            failed     // the portal could not be asked; `message` says why
        };
        Kind kind = Kind::cancelled;
        QString file;
        QString message;
    };

    explicit ScreenshotPortal(QDBusConnection bus, QObject *parent = nullptr);

    QCoro::Task<Answer> take();
    // Ends the request under way; take() answers `cancelled`.
    void close();

Q_SIGNALS:
    void answered(uint response, const QVariantMap &results);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    bool listen(const QString &path);

    QDBusConnection m_bus;
    QString m_requestPath;
    // The first answer; it may come before take() waits for it.
    bool m_done = false;
    uint m_lastResponse = 1;
    QVariantMap m_lastResults;
};

} // namespace quorvel
