#include "CrashReporting.h"

#include "BreadcrumbLog.h"
#include "CrashReportClient.h"
#include "CrashSignalHandler.h"

#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>

namespace quorvel {
namespace {

// The user-interface thread beats this often; a stall of the threshold is a hang.
constexpr int heartbeatIntervalMs = 500;
constexpr qint64 hangThresholdMs = 2000;

BreadcrumbLog *s_breadcrumbs = nullptr;

} // namespace

void maskInCrashReports(const QString &fullName, const QString &username)
{
    if (s_breadcrumbs)
        s_breadcrumbs->setMaskedNames(IdentityMask::namesOf(fullName, username));
}

QString CrashReportingSettings::defaultCrashesFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Quorvel/crashes");
}

QString CrashReportingSettings::environmentOrDefault() const
{
    return environment.isEmpty() ? QStringLiteral("development") : environment;
}

CrashReportClient *startCrashReporting(const CrashReportingSettings &settings)
{
    const Logger log(QStringLiteral("CrashReporting"));
    if (settings.endpoint.isEmpty()) {
        log.warning(u"⚠️", QStringLiteral("TUVO_CRASH_ENDPOINT is missing from the build settings — crash reporting is off"));
        return nullptr;
    }
    const QUrl endpoint(settings.endpoint, QUrl::StrictMode);
    if (!CrashReportClient::isAcceptableEndpoint(endpoint)) {
        log.warning(u"⚠️", QStringLiteral("TUVO_CRASH_ENDPOINT is not an https address — crash reporting is off"));
        return nullptr;
    }

    // Reports may leave the machine from now on: note text stays out of every log line.
    const_cast<QLoggingCategory &>(lcQuorvelContent()).setEnabled(QtDebugMsg, false);
    static BreadcrumbLog breadcrumbs;
    BreadcrumbLog::install(breadcrumbs);
    s_breadcrumbs = &breadcrumbs;
    CrashSignalHandler::install(settings.crashesFolder, &breadcrumbs);

    auto *client = new CrashReportClient(
        {endpoint, settings.environmentOrDefault(), settings.release, settings.crashesFolder}, &breadcrumbs,
        QCoreApplication::instance());
    client->sendPendingCrashes();

    // Start-up itself is no hang: the watch begins with the first turn of the event loop.
    QTimer::singleShot(0, client, [client] { client->watchForHangs(hangThresholdMs, heartbeatIntervalMs); });

    log.info(u"🛡️", QStringLiteral("started (environment=%1)").arg(settings.environmentOrDefault()));
    return client;
}

} // namespace quorvel
