#pragma once

#include "google/GoogleReadTools.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ClaudeCLI;
class ClaudeCodeBridge;
class ClaudeCodeService;
class Clock;
struct ClaudeDesktopChat;

namespace DateCoding {
class CldrDateFormat;
}

// The Claude Code connector's diagnostic launch ("--probe-claude-code [sync|serve|google|import]"): a running,
// time-stamped log in "claude-code.txt" of the report folder, rewritten whole after every line. It prints
// nothing and never quits the app. Its lines hold ids, names, counts and states, never a token or chat text.

// The mode word after the switch ("sync" when it is last); none without the switch.
std::optional<QString> claudeCodeProbeMode(const QStringList &arguments);
// The folder after "--probe-cc-register"; none when that switch is absent or last.
std::optional<QString> claudeCodeProbeRegisterPath(const QStringList &arguments);

// The probe's lines, each "<time of day>  <message>", written atomically to its file after every line, the
// file ending in "\n". A failed write is ignored: the probe goes on.
class ClaudeCodeProbeReport
{
public:
    static inline const QString fileName = QStringLiteral("claude-code.txt");

    // `folder` empty: the report folder, resolved at the first line.
    ClaudeCodeProbeReport(const Clock &clock, QString folder = {});
    ~ClaudeCodeProbeReport();

    void append(const QString &message);
    const QStringList &lines() const { return m_lines; }
    QString path() const;

private:
    const Clock &m_clock;
    QString m_folder;
    bool m_resolved = false;
    std::unique_ptr<DateCoding::CldrDateFormat> m_timeOfDay;
    QStringList m_lines;
};

void claudeCodeProbeLog(ClaudeCodeProbeReport &report, const QString &message);
// "PASS <check>" or "FAIL <check>"; a failure sets `failed`, nothing clears it.
void claudeCodeProbeCheck(ClaudeCodeProbeReport &report, const QString &check, bool outcome, bool &failed);

// The stand-in Gmail of the endpoint mode: a list with one message, that message, 404 for anything else. Only
// the URL's path counts.
GoogleReadTools::Answer stubGmailGet(const QUrl &url, const QString &account);
// Every name occurs in the text (true for no names).
bool allToolNamesListed(const QStringList &names, const QString &text);

// One request to the local endpoint through a network manager of its own (no cookies, no cache, no proxy,
// 60 s transfer limit): (HTTP status, answer). Status -1 and an empty answer when the request itself failed.
// The body goes only with POST; the bearer only when given.
QCoro::Task<QPair<int, QString>> probeMCPRequest(QString body, QString method, std::optional<QString> bearer, QUrl endpoint);

// Whether a claude run's stream shows a Bash call that ran: a Bash tool call whose result came back without
// an error (a refused call comes back as an error).
class ClaudeShellCalls
{
public:
    void read(const QString &line);
    bool ran() const;

private:
    QSet<QString> m_calls;
    QSet<QString> m_ran;
};

// A session id that is a plain file name: not empty, no "/", no NUL, not "." or "..".
bool plainFileName(const QString &name);

// What the probe works with: the app's own instances (forApp) or a test's.
struct ClaudeCodeProbeContext
{
    QStringList arguments;
    Clock *clock = nullptr;
    std::function<std::optional<QUuid>()> currentUserId;
    ClaudeCodeBridge *bridge = nullptr;
    std::shared_ptr<ClaudeCodeService> service;
    ClaudeCLI *cli = nullptr;
    // Where the report goes; the report folder when empty.
    QString reportFolder;
    // The user's home (the claude tool's chat logs).
    QString home;
    // The chats the Claude desktop app lists; synchronous file work, run off the UI thread.
    std::function<QList<ClaudeDesktopChat>()> readDesktopChats;
    std::function<QCoro::Task<std::chrono::milliseconds>()> idleTime;
    std::function<bool()> desktopAppRunning;
    // The read tools' zone (the device's when empty).
    QString timeZoneId;

    static ClaudeCodeProbeContext forApp(const QStringList &arguments);
};

// One run of the probe. Lives as long as its run (in the app: until the process ends).
class ClaudeCodeProbe
{
public:
    static inline const QString stubAccount = QStringLiteral("probe@example.com");
    static inline const QString stubSubject = QStringLiteral("Probe subject 7431");
    static inline const QString wrongBearer = QStringLiteral("nope");

    explicit ClaudeCodeProbe(ClaudeCodeProbeContext context);
    ~ClaudeCodeProbe();

    // Logs the start and runs the mode to its end ("serve" never ends).
    QCoro::Task<> runClaudeCodeProbe(QString mode);
    QCoro::Task<> runGoogleMCPProbe();
    QCoro::Task<> runChatImportProbe();
    // A fresh read of the desktop app's chats holds one with that id.
    QCoro::Task<bool> desktopChatListed(QString sessionId);

    const ClaudeCodeProbeReport &report() const { return m_report; }

private:
    void log(const QString &message);
    void check(const QString &name, bool outcome, bool &failed);
    QCoro::Task<> runConnector(QString mode);
    QCoro::Task<> registerProject(QString folder, QUuid user);
    QCoro::Task<> logSync();
    QString statusLine() const;
    // Answers whether a check of the run failed.
    QCoro::Task<bool> runRealClaude(QString url, QString bearer, QString configFile);

    ClaudeCodeProbeContext m_context;
    ClaudeCodeProbeReport m_report;
};

// The start-up entry: with the switch, one probe started on the UI thread for the rest of the process.
void startClaudeCodeProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
