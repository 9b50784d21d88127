/*
 * Looks up program icons on a worker and serves them to QML from a cache. A request marks the key
 * pending and starts resolve, which reads the icon off the UI thread, stores the outcome and emits
 * resolved; source then gives an address, and the image provider answers it from the same cache. A
 * failed lookup is stored as an empty optional, so it counts as known and is not repeated. The
 * generation counter ties each lookup to the cache it began with.
 */
#include "CallAppIcons.h"

#include "desktopapps/DesktopAppLookup.h"
#include "meetings/CallAppPrograms.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"

#include <QtCore/QPointer>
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
    // A 128x64 icon is read as 60x30, and a 16x16 one is enlarged to 60x60.
    if (natural.isValid())
        reader.setScaledSize(natural.scaled(CallAppIcons::pixelSize, CallAppIcons::pixelSize, Qt::KeepAspectRatio));
    else
        // Vector images without a size of their own.
        reader.setScaledSize(QSize(CallAppIcons::pixelSize, CallAppIcons::pixelSize));
    QImage image = reader.read();
    return image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image));
}

// The catalogue's key names the program; it is installed under its Linux names.
std::optional<QImage> lookUpIcon(const DesktopAppLookup &lookup, const QString &appKey)
{
    for (const QString &name : CallAppRegistry::linuxProgramNames(appKey)) {
        // The first installed name decides, even when its icon cannot be read; later names are
        // then not tried.
        if (const std::optional<DesktopApp> app = lookup.find(name))
            return readIcon(app->iconPath);
    }
    return std::nullopt;
}

} // namespace

CallAppIcons::CallAppIcons(const DesktopAppLookup &lookup, QObject *parent)
    : QObject(parent)
    , m_lookup(&lookup)
{
}

CallAppIcons &CallAppIcons::shared()
{
    // Its lookups run on a worker: the reader that walks the entries at each find, not the user-interface index.
    static CallAppIcons *const instance = new CallAppIcons(XdgDesktopAppLookup::session());
    return *instance;
}

void CallAppIcons::request(const QString &appKey)
{
    if (appKey.isEmpty() || m_icons.contains(appKey) || m_pending.contains(appKey))
        return;
    m_pending.insert(appKey);
    fireAndForget(resolve(appKey, m_generation), u"CallAppIcons.resolve"_s);
}

QString CallAppIcons::source(const QString &appKey) const
{
    if (!m_icons.value(appKey))
        return {};
    // Percent-encoding keeps a key with slashes or other reserved characters in one path segment;
    // requestImage decodes it again.
    return u"image://"_s + QLatin1StringView(CallAppIconProvider::providerId) + u"/"_s
           + QString::fromLatin1(QUrl::toPercentEncoding(appKey));
}

std::optional<QImage> CallAppIcons::cachedIcon(const QString &appKey) const
{
    return m_icons.value(appKey);
}

QCoro::Task<> CallAppIcons::resolve(QString appKey, quint64 generation)
{
    QPointer<CallAppIcons> self = this;
    const DesktopAppLookup *lookup = m_lookup;
    // Reading the desktop entries can walk every installed one: not on the UI thread.
    std::optional<QImage> icon = co_await runOffThread([lookup, appKey] { return lookUpIcon(*lookup, appKey); });
    // The object may be gone after the wait, hence the QPointer. A stale lookup leaves m_pending
    // alone: reset has emptied it, and the same key in there now belongs to a newer request.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_pending.remove(appKey);
    self->m_icons.insert(appKey, std::move(icon));
    Q_EMIT self->resolved(appKey);
}

void CallAppIcons::reset(const DesktopAppLookup &lookup)
{
    // Workers already running hold the bare address of the previous lookup, so that one must stay
    // alive until they end.
    ++m_generation;
    m_lookup = &lookup;
    m_icons.clear();
    m_pending.clear();
}

QImage CallAppIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // A key that is unknown or has no icon gives a null image.
    QImage image = CallAppIcons::shared().cachedIcon(QUrl::fromPercentEncoding(id.toLatin1())).value_or(QImage());
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

} // namespace quorvel
