#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class DesktopAppLookup;

// The icons of call programs by their catalogue key, for the whole run: each key is looked up once among
// the installed desktop entries (under the program's Linux names), off the UI thread, and a program found
// without an icon (or not installed) keeps having none. Icons come only from installed entries, never
// from a path the call program itself names.
class CallAppIcons final : public QObject
{
    Q_OBJECT

public:
    static constexpr int pixelSize = 60;

    explicit CallAppIcons(const DesktopAppLookup &lookup, QObject *parent = nullptr);

    // The process's one cache over the session's desktop entries.
    static CallAppIcons &shared();

    // Starts the key's lookup unless it is known or running; `resolved` tells when it ends.
    void request(const QString &appKey);
    // An "image://callAppIcon/<key>" address once the program's icon is known, else empty.
    QString source(const QString &appKey) const;
    // The known icon; none while unknown or when the program has none.
    std::optional<QImage> cachedIcon(const QString &appKey) const;

    // No lookup is running.
    bool isIdle() const { return m_pending.isEmpty(); }
    // Tests: looks programs up in `lookup` from now on, with an empty cache.
    void reset(const DesktopAppLookup &lookup);

Q_SIGNALS:
    void resolved(const QString &appKey);

private:
    QCoro::Task<> resolve(QString appKey, quint64 generation);

    const DesktopAppLookup *m_lookup;
    QHash<QString, std::optional<QImage>> m_icons;
    QSet<QString> m_pending;
    // Grows at every reset: a lookup begun before it is dropped.
    quint64 m_generation = 0;
};

// Serves the shared cache's icons to QML under "image://callAppIcon/".
class CallAppIconProvider final : public QQuickImageProvider
{
public:
    static constexpr auto providerId = "callAppIcon";

    CallAppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace quorvel
