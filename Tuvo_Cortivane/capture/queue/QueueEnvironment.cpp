/*
 * Connects the capture code to the desktop: network status through Qt, sleep signals and inhibitor
 * locks through logind, and a capture's file shown in the file manager. Where a service is absent
 * the work goes on without it: no network backend means no reports, and no system bus means an
 * empty lock handle. The inhibit call is asynchronous, so its handle is returned before the lock
 * is held.
 */
#include "QueueEnvironment.h"

#include "links/FileManagerReveal.h"

#include "support/Logger.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkInformation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString login1Service = u"org.freedesktop.login1"_s;
const QString login1Path = u"/org/freedesktop/login1"_s;
const QString login1Manager = u"org.freedesktop.login1.Manager"_s;

// Local, Site and Disconnected count as offline, and so does Unknown when it arrives through the
// change signal.
bool isOnline(QNetworkInformation::Reachability reachability)
{
    return reachability == QNetworkInformation::Reachability::Online;
}

} // namespace

void QtNetworkStatusMonitor::begin()
{
    // The instance is null until a backend has been loaded; one that is already loaded is used as
    // it is.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        Logger(u"CaptureUploadQueue"_s).info(u"⬆️", u"no network status available — uploads follow the timer"_s);
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { Q_EMIT statusReported(isOnline(reachability)); });
    // The first report: the status as it is now, once start-up has returned.
    QTimer::singleShot(0, this, [this] {
        // Fetched again because this runs on a later turn of the event loop. Unknown is held back,
        // as isOnline() would turn it into an offline report.
        const QNetworkInformation *now = QNetworkInformation::instance();
        if (now && now->reachability() != QNetworkInformation::Reachability::Unknown)
            Q_EMIT statusReported(isOnline(now->reachability()));
    });
}

LogindWakeMonitor::LogindWakeMonitor(QDBusConnection bus, QObject *parent)
    : WakeMonitor(parent)
{
    // The slot is matched by its text at run time. Renaming prepareForSleep or changing its
    // parameter would still compile, but the signal would no longer arrive.
    bus.connect(login1Service, login1Path, login1Manager, u"PrepareForSleep"_s, this,
                                         SLOT(prepareForSleep(bool)));
}

void LogindWakeMonitor::prepareForSleep(bool start)
{
    if (start)
        Q_EMIT goingToSleep();
    else
        Q_EMIT woke();
}

std::shared_ptr<void> inhibitSleep(const QString &why, QDBusConnection bus, InhibitScope scope)
{
    // The returned shared_ptr<void> keeps this type's deleter, so dropping the last copy still
    // runs the descriptor's destructor.
    struct Inhibition
    {
        QDBusUnixFileDescriptor lock; // closing it ends the inhibition
    };
    auto inhibition = std::make_shared<Inhibition>();
    // The handle is non-null even here, so a caller can't tell from it whether a lock is held.
    if (!bus.isConnected())
        return inhibition;
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, u"Inhibit"_s);
    const QString what = scope == InhibitScope::sleepAndIdle ? u"sleep:idle"_s : u"sleep"_s;
    call << what << u"Tuvo Cortivane"_s << why << u"block"_s;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // A strong pointer in the callback would keep the inhibition alive until the reply, whatever
    // the caller did with the handle.
    const std::weak_ptr<Inhibition> weak = inhibition;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [weak](QDBusPendingCallWatcher *finished) {
        // The watcher has no parent, so it has to free itself once the reply is in.
        finished->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        // A handle released before the answer came lets the descriptor close at once.
        if (const std::shared_ptr<Inhibition> held = weak.lock(); held && reply.isValid())
            held->lock = reply.value();
    });
    return inhibition;
}

// With a store at /data/store, the file /data/store/a.wav gives /data/store, while
// /data/store/sub/a.wav gives nullopt, because the file must lie directly in the store. A link in
// the store to a file elsewhere gives nullopt too, since resolved paths are compared.
std::optional<QString> folderToReveal(const QString &filePath, const QString &storeDirectory)
{
    const QFileInfo file(filePath);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalStore = QFileInfo(storeDirectory).canonicalFilePath();
    // canonicalFilePath() is empty for a path that doesn't exist, so a missing file or store ends
    // here. The isFile() test turns directories away.
    if (canonicalFile.isEmpty() || canonicalStore.isEmpty() || !QFileInfo(canonicalFile).isFile())
        return std::nullopt;
    const QString folder = QFileInfo(canonicalFile).absolutePath();
    if (folder != canonicalStore)
        return std::nullopt;
    return folder;
}

void revealInFolder(const QString &filePath, const QString &storeDirectory, QDBusConnection bus,
                    std::function<void(QString)> openFolder)
{
    const std::optional<QString> folder = folderToReveal(filePath, storeDirectory);
    // A file that fails the check is dropped without a message, and no folder opens.
    if (!folder)
        return;
    // Filled in before the call below, so the fallback can be called whether or not the caller
    // gave one.
    if (!openFolder)
        openFolder = [](QString path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    const QString file = QDir(*folder).filePath(QFileInfo(filePath).fileName());
    // The file manager selects the file itself; without one on the bus the folder opens instead.
    showInFileManager({file}, std::move(bus), std::move(openFolder));
}

} // namespace quorvel
