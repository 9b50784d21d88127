#pragma once

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

namespace quorvel {

// Where the system's time zone is read and watched.
struct TimeZoneSources
{
    // timedated announces a new zone here (org.freedesktop.timedate1, PropertiesChanged).
    QDBusConnection systemBus;
    // The link to the zone's file; its folder is watched for the link being replaced.
    QString localtimePath;
    // A process started with TZ keeps that zone whatever the system's setting says.
    bool pinnedByEnvironment = false;

    static TimeZoneSources system();
};

// The system-time-zone-changed notification: follows timedated on the system bus (accepted from
// timedated only) and the /etc/localtime link, reads the zone again and announces it when it differs.
// Lives on the user-interface thread.
class TimeZoneMonitor : public QObject
{
    Q_OBJECT

public:
    explicit TimeZoneMonitor(TimeZoneSources sources, QObject *parent = nullptr);

    // Over the system's sources; built on first use on the main thread and never released.
    static TimeZoneMonitor &shared();

    const QTimeZone &zone() const { return m_zone; }
    // Reads the zone again from the link and announces it when it changed.
    void reread();

    // The IANA id named by a link target such as "/usr/share/zoneinfo/Europe/Berlin"; empty otherwise.
    static QString zoneIdFromLinkTarget(const QString &target);

Q_SIGNALS:
    void timeZoneChanged(const QTimeZone &zone);

private Q_SLOTS:
    void timedatePropertiesChanged(const QString &interfaceName, const QVariantMap &changed,
                                   const QStringList &invalidated);
    void localtimeChanged();

private:
    QTimeZone readSystemZone() const;
    void adopt(const QTimeZone &zone);

    TimeZoneSources m_sources;
    QFileSystemWatcher m_watcher;
    QTimeZone m_zone;
};

} // namespace quorvel
