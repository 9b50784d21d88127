#include "CallAppIcons.h"

#include "desktopapps/DesktopAppLookup.h"
#include "meetings/CallAppPrograms.h"

#include <QtCore/QUrl>
#include <QtGui/QImageReader>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::optional<QImage> readIcon(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (natural.isValid())
        reader.setScaledSize(natural.scaled(CallAppIcons::pixelSize, CallAppIcons::pixelSize, Qt::KeepAspectRatio));
    else
        // Vector images without a size of their own.
        reader.setScaledSize(QSize(CallAppIcons::pixelSize, CallAppIcons::pixelSize));
    QImage image = reader.read();
    return image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image));
}

} // namespace

CallAppIcons &CallAppIcons::shared()
{
    static CallAppIcons instance(DesktopAppLookup::system());
    return instance;
}

std::optional<QImage> CallAppIcons::icon(const QString &appKey)
{
    if (appKey.isEmpty())
        return std::nullopt;
    if (const auto cached = m_icons.constFind(appKey); cached != m_icons.cend())
        return *cached;
    // The catalogue's key names the program; it is installed under its Linux names.
    std::optional<QImage> found;
    for (const QString &name : CallAppRegistry::linuxProgramNames(appKey)) {
        if (const std::optional<DesktopApp> app = m_lookup->find(name)) {
            found = readIcon(app->iconPath);
            break;
        }
    }
    m_icons.insert(appKey, found);
    return found;
}

QString CallAppIcons::source(const QString &appKey)
{
    if (!icon(appKey))
        return {};
    return u"image://"_s + QLatin1StringView(CallAppIconProvider::providerId) + u"/"_s
           + QString::fromLatin1(QUrl::toPercentEncoding(appKey));
}

void CallAppIcons::reset(const DesktopAppLookup &lookup)
{
    m_lookup = &lookup;
    m_icons.clear();
}

QImage CallAppIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image = CallAppIcons::shared().icon(QUrl::fromPercentEncoding(id.toLatin1())).value_or(QImage());
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace quorvel
