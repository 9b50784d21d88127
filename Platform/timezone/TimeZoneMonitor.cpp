/*
 * Keeps the current time zone and announces it when its id changes. D-Bus announcements and
 * file-watch events both end in adopt(), which drops a zone that is invalid or already held, so a
 * change reported by both is announced once. The constructor reads the first zone without a
 * signal, and with TZ pinned it sets up no watching.
 */
#include "timezone/TimeZoneMonitor.h"

#include "support/DeviceZoneChange.h"
#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString timedateService = u"org.freedesktop.timedate1"_s;
const QString timezoneProperty = u"Timezone"_s;

} // namespace

TimeZoneSources TimeZoneSources::system()
{
    // An empty TZ counts like an unset one and does not pin the zone.
    return {QDBusConnection::systemBus(), u"/etc/localtime"_s, !qEnvironmentVariableIsEmpty("TZ")};
}

TimeZoneMonitor::TimeZoneMonitor(TimeZoneSources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
    m_zone = readSystemZone();
    if (m_sources.pinnedByEnvironment)
        return;
    // Naming the service lets only timedated's own announcements through.
    m_sources.systemBus.connect(timedateService, u"/org/freedesktop/timedate1"_s, u"org.freedesktop.DBus.Properties"_s,
                                u"PropertiesChanged"_s, this,
                                SLOT(timedatePropertiesChanged(QString,QVariantMap,QStringList)));
    // The link is replaced rather than written, so its folder is what changes.
    m_watcher.addPath(QFileInfo(m_sources.localtimePath).absolutePath());
    // A missing link is still covered by the folder watch; localtimeChanged() adds it once it
    // appears.
    if (QFileInfo::exists(m_sources.localtimePath))
        m_watcher.addPath(m_sources.localtimePath);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TimeZoneMonitor::localtimeChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TimeZoneMonitor::localtimeChanged);
}

TimeZoneMonitor &TimeZoneMonitor::shared()
{
    static TimeZoneMonitor *monitor = new TimeZoneMonitor(TimeZoneSources::system());
    return *monitor;
}

QString TimeZoneMonitor::zoneIdFromLinkTarget(const QString &target)
{
    static const QString marker = u"/zoneinfo/"_s;
    const qsizetype at = target.lastIndexOf(marker);
    if (at < 0)
        return {};
    // "/usr/share/zoneinfo/posix/Europe/Berlin" leaves "posix/Europe/Berlin" here and
    // "Europe/Berlin" after the loop.
    QString id = target.mid(at + marker.size());
    for (const QString &variant : {u"posix/"_s, u"right/"_s}) {
        if (id.startsWith(variant))
            id = id.mid(variant.size());
    }
    return id;
}

QTimeZone TimeZoneMonitor::readSystemZone() const
{
    if (!m_sources.pinnedByEnvironment) {
        // A regular file has no link target, so the id is empty and the name file is tried next.
        const QString id = zoneIdFromLinkTarget(QFileInfo(m_sources.localtimePath).symLinkTarget());
        if (QTimeZone zone(id.toUtf8()); !id.isEmpty() && zone.isValid())
            return zone;
        // A copied zone file: Debian keeps its name beside it.
        QFile named(QDir(QFileInfo(m_sources.localtimePath).absolutePath()).filePath(u"timezone"_s));
        if (named.open(QIODevice::ReadOnly)) {
            if (QTimeZone zone(named.readAll().trimmed()); zone.isValid())
                return zone;
        }
    }
    // Reached with TZ set, which Qt honours itself, or when neither the link nor the name file
    // gives a valid zone.
    return QTimeZone::systemTimeZone();
}

void TimeZoneMonitor::reread()
{
    adopt(readSystemZone());
}

void TimeZoneMonitor::adopt(const QTimeZone &zone)
{
    if (!zone.isValid() || zone.id() == m_zone.id())
        return;
    m_zone = zone;
    // Formatters in the device's zone would otherwise keep writing times in the old one.
    DateCoding::deviceZoneChanged(zone.id());
    Logger(u"TimeZoneMonitor"_s).info(u"🕰️", u"time zone is now "_s + QString::fromUtf8(zone.id()));
    // Emitted last, so a slot that calls zone() or formats a date already gets the new zone.
    Q_EMIT timeZoneChanged(m_zone);
}

void TimeZoneMonitor::timedatePropertiesChanged(const QString &interfaceName, const QVariantMap &changed,
                                                const QStringList &invalidated)
{
    if (interfaceName != timedateService)
        return;
    if (const auto named = changed.constFind(timezoneProperty); named != changed.cend()) {
        if (QTimeZone zone(named->toString().toUtf8()); zone.isValid()) {
            adopt(zone);
            return;
        }
    }
    // The property came without a usable value or was only marked invalid, so the zone is read
    // from the link instead.
    if (changed.contains(timezoneProperty) || invalidated.contains(timezoneProperty))
        reread();
}

void TimeZoneMonitor::localtimeChanged()
{
    // A replaced link drops the watch on the old one.
    if (QFileInfo::exists(m_sources.localtimePath) && !m_watcher.files().contains(m_sources.localtimePath))
        m_watcher.addPath(m_sources.localtimePath);
    // The folder watch also fires for unrelated entries beside the link; adopt() ignores those
    // because the id is unchanged.
    reread();
}

} // namespace quorvel
