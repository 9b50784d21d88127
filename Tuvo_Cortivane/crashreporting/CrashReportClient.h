#pragma once

#include "Breadcrumb.h"

#include "analytics/AppHangBudget.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace quorvel {

class BreadcrumbLog;
class CrashReportSender;
class HangWatchdog;
struct CrashFileReport;

// One report as it leaves the machine: a crash read back from its file, or a hang.
struct CrashEvent
{
    // "SIGSEGV", "App Hanging", …
    QString type;
    QString value;
    // "fatal" for crashes, "error" for hangs.
    QString level;
    QDateTime timestamp;
    QStringList frames;
    QList<Breadcrumb> breadcrumbs;
};

// Our own thin crash-reporting client: reports are JSON documents POSTed to the endpoint from a thread
// of the client's own, so a hang of the user-interface thread can still be told. A report carries the
// environment and the release but no user id, e-mail or host name. Crashes are sent at the next start
// and their files removed once the endpoint took them or refused them with a 4xx other than 408 and 429;
// application hangs are sent at once, as far as the hang budget (AppHangBudget) lets them through. The
// endpoint is https, or http to this machine (tests). No performance traces or profiles are collected.
class CrashReportClient : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl endpoint;
        QString environment;
        QString release;
        QString crashesFolder;
        // Hang reports: at most 5 per launch, at least 600 s apart.
        int maxHangsPerLaunch = 5;
        double minimumHangInterval = 600;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    CrashReportClient(Options options, const BreadcrumbLog *breadcrumbs, QObject *parent = nullptr);
    ~CrashReportClient() override;

    const Options &options() const { return m_options; }
    AppHangBudget &hangBudget() { return m_budget; }

    // The event filter and the send; callable from any thread. False when the budget dropped it.
    bool capture(CrashEvent event, const QString &fileToRemoveWhenSent = {});
    // An "App Hanging" report with the recent breadcrumbs.
    bool captureHang(qint64 stalledMs);
    // Beats on this (the user-interface) thread every `intervalMs`; a stall of `thresholdMs` is reported
    // as a hang. Stopped when the application quits or the client goes.
    void watchForHangs(qint64 thresholdMs, int intervalMs);
    void stopWatchingForHangs();

    // Sends every crash an earlier run left; `allCrashReportsHandled` follows once each was answered.
    int sendPendingCrashes();

    QByteArray encode(const CrashEvent &event) const;
    static CrashEvent eventFromCrashFile(const CrashFileReport &report);

    // Endpoints reports may go to: https, or http to this machine only.
    static bool isAcceptableEndpoint(const QUrl &endpoint);

Q_SIGNALS:
    void reportAnswered(bool delivered);
    void allCrashReportsHandled();

private:
    Options m_options;
    const BreadcrumbLog *m_breadcrumbs;
    AppHangBudget m_budget;
    QThread *m_thread = nullptr;
    CrashReportSender *m_sender = nullptr;
    int m_crashesInFlight = 0;
    std::unique_ptr<HangWatchdog> m_watchdog;
    QTimer *m_heartbeat = nullptr;
};

} // namespace quorvel
