#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

#include <optional>

namespace quorvel {

class DesktopAppLookup;

// The icons of call programs by their catalogue key, for the whole run: each key is looked up once among
// the installed desktop entries (under the program's Linux names), and a program found without an icon
// (or not installed) keeps having none.
// Icons come only from installed entries, never from a path the call program itself names.
class CallAppIcons
{
public:
    static constexpr int pixelSize = 60;

    explicit CallAppIcons(const DesktopAppLookup &lookup) : m_lookup(&lookup) {}

    // The process's one cache over the session's desktop entries.
    static CallAppIcons &shared();

    // The program's icon, scaled to fit pixelSize; none when it has none.
    std::optional<QImage> icon(const QString &appKey);
    // For views: an "image://callAppIcon/<key>" address, or empty while the program has no icon.
    QString source(const QString &appKey);

    // Tests: looks programs up in `lookup` from now on, with an empty cache.
    void reset(const DesktopAppLookup &lookup);

private:
    const DesktopAppLookup *m_lookup;
    QHash<QString, std::optional<QImage>> m_icons;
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
