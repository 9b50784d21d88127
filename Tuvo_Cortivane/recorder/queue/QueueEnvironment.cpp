/*
 * Feeds the computer's network status to the upload queue and shows a capture's file in the file
 * manager. The monitor runs in stages: begin() waits for the first frame and puts a bounded
 * question to NetworkManager, and follow() then loads Qt's backend and turns its reachability into
 * statusReported. The reveal half is separate: folderToReveal() decides whether a path may be
 * shown, and revealInFolder() acts only on its answer.
 */
#include "QueueEnvironment.h"

#include "BusServiceAnswer.h"
#include "FileManagerReveal.h"
#include "SafeLinkOpener.h"

#include "support/Clock.h"
#include "support/FirstFrameWait.h"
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
#include <QtNetwork/QNetworkInformation>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Local, Site, Disconnected and Unknown all count as offline, so a change from Online to Local is
// reported as false.
bool isOnline(QNetworkInformation::Reachability reachability)
{
    return reachability == QNetworkInformation::Reachability::Online;
}

} // namespace

QtNetworkStatusMonitor::QtNetworkStatusMonitor(Clock &clock, QObject *parent)
    : NetworkStatusMonitor(parent)
    , m_clock(clock)
{
}

void QtNetworkStatusMonitor::begin()
{
    // Qt's status plugins bring GLib's GIO and ask NetworkManager over the system bus: after the first frame. Both
    // ask it synchronously on this thread (25 s for one that has hung), so it is asked first, asynchronously.
    FirstFrameWait::run(this, [this] {
        // An instance exists once a backend has been loaded in this process, so the blocking load
        // is already past and no question is needed.
        if (QNetworkInformation::instance()) {
            follow();
            return;
        }
        QDBusMessage question = QDBusMessage::createMethodCall(u"org.freedesktop.NetworkManager"_s,
                                                               u"/org/freedesktop/NetworkManager"_s,
                                                               u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s);
        question << u"org.freedesktop.NetworkManager"_s;
        auto *manager = new BusServiceAnswer(m_clock, networkManagerBound, this);
        // Connected before ask(), so the answer cannot arrive unheard. The lambda runs inside the
        // answer object's own signal, hence deleteLater() and not delete.
        connect(manager, &BusServiceAnswer::known, this, [this, manager] {
            manager->deleteLater();
            // Only silence stops here. The reply's contents are not read: what counts is that
            // NetworkManager responds.
            if (manager->state() == BusServiceAnswer::State::silent) {
                Logger(u"CaptureUploadQueue"_s).info(u"⬆️", u"NetworkManager did not answer — uploads follow the timer"_s);
                return;
            }
            follow();
        });
        manager->ask(QDBusConnection::systemBus(), question);
    });
}

void QtNetworkStatusMonitor::follow()
{
    {
        if (!QNetworkInformation::instance()
            && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            Logger(u"CaptureUploadQueue"_s).info(u"⬆️", u"no network status available — uploads follow the timer"_s);
            return;
        }
        QNetworkInformation *information = QNetworkInformation::instance();
        // With this as context object, the connection ends when the monitor is destroyed.
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) { Q_EMIT statusReported(isOnline(reachability)); });
        // The first report: the status as it is now, once start-up has returned.
        QTimer::singleShot(0, this, [this] {
            // Read again because the timer fires later than follow(). Unknown is skipped, so the
            // first report is not a false offline; if the status is Online, the queue releases its
            // holds and starts uploading.
            const QNetworkInformation *now = QNetworkInformation::instance();
            if (now && now->reachability() != QNetworkInformation::Reachability::Unknown)
                Q_EMIT statusReported(isOnline(now->reachability()));
        });
    }
}

std::optional<QString> folderToReveal(const QString &filePath, const QString &storeDirectory)
{
    const QFileInfo file(filePath);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalStore = QFileInfo(storeDirectory).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a deleted capture or a
    // missing store ends here, and so does a directory.
    if (canonicalFile.isEmpty() || canonicalStore.isEmpty() || !QFileInfo(canonicalFile).isFile())
        return std::nullopt;
    const QString folder = QFileInfo(canonicalFile).absolutePath();
    // The match is exact, so subfolders are refused too. With the store at /s, a link /s/a that
    // points to /t/a resolves to folder /t and gives nullopt.
    if (folder != canonicalStore)
        return std::nullopt;
    return folder;
}

void revealInFolder(const QString &filePath, const QString &storeDirectory, QDBusConnection bus,
                    std::function<void(QString)> openFolder)
{
    const std::optional<QString> folder = folderToReveal(filePath, storeDirectory);
    if (!folder)
        return;
    if (!openFolder)
        openFolder = [](QString path) { SafeLinkOpener::shared().openFolder(path); };
    const QString file = QDir(*folder).filePath(QFileInfo(filePath).fileName());
    // The file manager selects the file itself; without one on the bus the folder opens instead.
    showInFileManager({file}, std::move(bus), std::move(openFolder));
}

} // namespace quorvel
