#pragma once

#include <QtCore/QString>

namespace quorvel {

class CrashReportClient;

// Where reports go and how runs are told apart; from the build settings TUVO_CRASH_ENDPOINT (empty by
// default: reporting off) and TUVO_CRASH_ENVIRONMENT ("development").
struct CrashReportingSettings
{
    QString endpoint;
    QString environment;
    QString release;
    // $XDG_STATE_HOME/Quorvel/crashes.
    QString crashesFolder;

    static CrashReportingSettings fromBuild();
    static QString defaultCrashesFolder();
    // The environment named, or "development" for none.
    QString environmentOrDefault() const;
};

// The first step of start-up. Without an endpoint it prints that crash reporting is off and returns
// null. Otherwise it starts the client: crashes are written by a signal handler and sent at the next
// start, the user-interface thread is watched for hangs (2 s, armed on the first turn of the event loop), log lines become breadcrumbs with note text
// kept out; it prints the started line and returns the client, which lives for the whole run.
CrashReportClient *startCrashReporting(const CrashReportingSettings &settings);

// The signed-in profile's names for the breadcrumbs to mask (nothing while reporting is off).
void maskInCrashReports(const QString &fullName, const QString &username);

} // namespace quorvel
