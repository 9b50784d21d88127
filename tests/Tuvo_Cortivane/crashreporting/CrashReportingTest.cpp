/*
 * Follows crash reporting from a log line to a posted report: lines are masked as they become
 * breadcrumbs, and a client encodes those into an event. The masking tests run in this process on
 * BreadcrumbLog and CrashReportClient. A real crash would end the test run, so those tests start a
 * child program against a local backend double. The folder given to the child is what links its
 * runs: a "crash" run leaves a file there and a later "start" run sends it, so their order
 * matters. The hang test drives the watchdog by a virtual clock instead of real waiting.
 */
#include "BackendDouble.h"
#include "LogCapture.h"

#include "Breadcrumb.h"
#include "BreadcrumbLog.h"
#include "CrashReportClient.h"
#include "CrashReporting.h"
#include "HangWatchdog.h"
#include "IdentityMask.h"

#include "support/Logger.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// As while reports can leave the machine: the log's content switch off for the scope.
class CrashContentSwitchOff
{
public:
    // The category function hands out a const reference, while switching a level needs a mutable
    // one. The category is shared by the whole process, so the old state is remembered here and
    // put back by the destructor; otherwise later tests would run with content off.
    CrashContentSwitchOff()
        : m_category(const_cast<QLoggingCategory &>(lcQuorvelContent()))
        , m_wasOn(m_category.isDebugEnabled())
    {
        m_category.setEnabled(QtDebugMsg, false);
    }
    ~CrashContentSwitchOff() { m_category.setEnabled(QtDebugMsg, m_wasOn); }

private:
    QLoggingCategory &m_category;
    // Has to stay declared after m_category: members are initialized in declaration order, and
    // this one is read through that reference.
    bool m_wasOn;
};

struct RedactionCase
{
    // Becomes part of the test's name, so it has to be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QVariantMap data;
    QVariantMap expected;
};

// The method entry stands beside the URL to show that redaction leaves the other data alone.
QVariantMap urlData(const QString &url) { return {{QStringLiteral("url"), url}, {QStringLiteral("method"), QStringLiteral("GET")}}; }

class RedactBreadcrumbURLTest : public ::testing::TestWithParam<RedactionCase>
{
};

// The whole data map is compared, so a lost or added entry fails as much as a wrong URL does.
TEST_P(RedactBreadcrumbURLTest, KeepsSchemeHostAndPathAndOnlyTheQueryNames)
{
    const RedactionCase &c = GetParam();
    const Breadcrumb crumb{QDateTime::currentDateTimeUtc(), QStringLiteral("http"), QStringLiteral("request"), c.data};
    const Breadcrumb redacted = redactBreadcrumbURL(crumb);
    EXPECT_EQ(redacted.data, c.expected);
    EXPECT_EQ(redacted.message, crumb.message);
    EXPECT_EQ(redacted.category, crumb.category);
}

// The space in the host makes this an invalid URL for QUrl, so there are no parts to rebuild it
// from.
const QString unparsable = QStringLiteral("http://exa mple.com/a?b=%zz");

// The URL is rebuilt from scheme, host, path and query names, so port, user and fragment go. A
// relative URL has no scheme or host, and the bare "://" before its path gives
// ":///rest/v1/tasks". An item without a value still gets "=<redacted>", and an empty query loses
// its question mark. Data without a URL, or with one that is not text, passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Urls, RedactBreadcrumbURLTest,
    ::testing::Values(
        RedactionCase{"two_items", urlData(QStringLiteral("https://api.example.com/v1/notes?token=abc&user=42")),
                      urlData(QStringLiteral("https://api.example.com/v1/notes?token=<redacted>&user=<redacted>"))},
        RedactionCase{"port_fragment_user_dropped", urlData(QStringLiteral("https://ann:pw@host.test:8443/p?q=1#frag")),
                      urlData(QStringLiteral("https://host.test/p?q=<redacted>"))},
        RedactionCase{"no_query", urlData(QStringLiteral("https://host.test/path")), urlData(QStringLiteral("https://host.test/path"))},
        RedactionCase{"empty_query", urlData(QStringLiteral("https://host.test/path?")), urlData(QStringLiteral("https://host.test/path"))},
        RedactionCase{"relative", urlData(QStringLiteral("/rest/v1/tasks?id=eq.7")), urlData(QStringLiteral(":///rest/v1/tasks?id=<redacted>"))},
        RedactionCase{"item_without_value", urlData(QStringLiteral("https://host.test/?flag&x=1")),
                      urlData(QStringLiteral("https://host.test/?flag=<redacted>&x=<redacted>"))},
        RedactionCase{"no_url", {{QStringLiteral("method"), QStringLiteral("GET")}}, {{QStringLiteral("method"), QStringLiteral("GET")}}},
        RedactionCase{"url_not_text", {{QStringLiteral("url"), 42}}, {{QStringLiteral("url"), 42}}},
        RedactionCase{"does_not_parse", {{QStringLiteral("url"), unparsable}}, {{QStringLiteral("url"), unparsable}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CrashBreadcrumbTest, LogLinesKeepNoQueryValueAndNoNoteText)
{
    // Two URLs of different schemes in one line: both are redacted, and the words around them stay
    // as they are.
    EXPECT_EQ(redactURLsInText(QStringLiteral("GET https://h.test/a?key=s3cret done, then ftp://x.test/?p=1")),
              QStringLiteral("GET https://h.test/a?key=<redacted> done, then ftp://x.test/?p=<redacted>"));

    // Held in an optional so that the switch can be put back halfway through the test, by the
    // reset below.
    std::optional<CrashContentSwitchOff> contentOff(std::in_place);
    BreadcrumbLog log(2);
    const QDateTime at = QDateTime::currentDateTimeUtc();
    log.record(QtInfoMsg, QStringLiteral("quorvel.content"), QStringLiteral("the whole note"), at);
    for (int line = 1; line <= 3; ++line)
        log.record(QtWarningMsg, QStringLiteral("quorvel"), QStringLiteral("line %1").arg(line), at);
    const QList<Breadcrumb> kept = log.snapshot();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].message, QStringLiteral("line 2"));
    EXPECT_EQ(kept[1].data.value(QStringLiteral("level")), QStringLiteral("warning"));
    // The plain text holds the same two lines, oldest first, each as milliseconds since the epoch,
    // a tab, the message and a newline. The bytes are taken by the given length, not up to a
    // terminator.
    const QByteArray plain(log.signalSafeText(), qsizetype(log.signalSafeLength()));
    EXPECT_EQ(plain, QByteArray::number(at.toMSecsSinceEpoch()) + "\tline 2\n" + QByteArray::number(at.toMSecsSinceEpoch()) + "\tline 3\n");

    // While note text would show in log lines, lines are kept only as their length.
    contentOff.reset();
    // Whether content shows once the switch is back depends on how the test run configures
    // logging, so this part runs only when it does.
    if (Logger::showsContent()) {
        // The length counts UTF-16 units: the emoji takes 2 and the other characters 29, which
        // gives 31.
        log.record(QtInfoMsg, QStringLiteral("quorvel"), QStringLiteral("📝 [Note] title: Quarterly plan"), at);
        EXPECT_EQ(log.snapshot().last().message, QStringLiteral("<31 chars>"));
    }
}

// Lines that name the user, as the app writes them, become breadcrumbs of a real report: the encoded event
// holds no UUID, e-mail address or profile name; lines of categories that carry user text keep their length.
TEST(CrashBreadcrumbTest, ReportsCarryNoIdentity)
{
    // With content on, every line would be kept as a length only, and the masking of names and ids
    // would go untested.
    CrashContentSwitchOff contentOff;
    BreadcrumbLog log;
    // The names are masked whole or in part and in any case: "Ada Lovelace" becomes one <name>,
    // and so does "LOVELACE" alone. The "@" before a username goes with it.
    log.setMaskedNames(IdentityMask::namesOf(QStringLiteral("Ada Lovelace"), QStringLiteral("ada_l")));
    const QDateTime at(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    const struct
    {
        QString category;
        QString line;
        QString kept;
    } lines[] = {
        {u"quorvel"_s, u"✅ [SupabaseService] Session found for user: 8e1d7a0b-5c3e-4f7a-9b1d-2e6f8a9c0d1e"_s,
         u"✅ [SupabaseService] Session found for user: <id>"_s},
        {u"quorvel"_s, u"✅ [ProfileGateway] Saved profile names (fullName: Ada Lovelace, username: ada_l)"_s,
         u"✅ [ProfileGateway] Saved profile names (fullName: <name>, username: <name>)"_s},
        {u"quorvel"_s, u"📌 [CollaborationService] Assigning task 6F1D2C3B-4A5E-4F60-8A7B-9C0D1E2F3A4B to 0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D"_s,
         u"📌 [CollaborationService] Assigning task <id> to <id>"_s},
        {u"quorvel"_s, u"🔷 [EmailSignIn] code sent to ada.lovelace+notes@example.co.uk for LOVELACE"_s,
         u"🔷 [EmailSignIn] code sent to <email> for <name>"_s},
        {u"quorvel"_s, u"👋 [Greeting] hello @ada_l, welcome back"_s, u"👋 [Greeting] hello <name>, welcome back"_s},
        {u"quorvel.content"_s, u"Saved task: Call Ada about the deck"_s, u"<35 chars>"_s},
        {u"qml"_s, u"console: Ada Lovelace's note"_s, u"<28 chars>"_s},
        {u"default"_s, u"Dear Ada"_s, u"<8 chars>"_s},
    };
    for (const auto &line : lines)
        log.record(QtInfoMsg, line.category, line.line, at);
    const QList<Breadcrumb> kept = log.snapshot();
    // Stops the test on a wrong count, as the loop below pairs each breadcrumb with the input line
    // of the same index.
    ASSERT_EQ(kept.size(), qsizetype(std::size(lines)));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].message, lines[i].kept) << i;
        EXPECT_EQ(kept[i].data.value(QStringLiteral("category")).toString(), lines[i].category);
    }

    CrashReportClient client({QUrl(QStringLiteral("http://127.0.0.1:9/r")), QStringLiteral("test"), {}, {}}, &log);
    // Encoding is called directly, so the body can be read here without a server to receive it.
    const QByteArray body = client.encode({QStringLiteral("App Hanging"), QStringLiteral("stalled"), QStringLiteral("error"),
                                           at, {}, log.snapshot()});
    const QString text = QString::fromUtf8(body);
    static const QRegularExpression uuid(u"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"_s);
    // Only the text from the breadcrumbs key onwards is judged. Were the key missing, indexOf
    // would give -1 and mid would return the whole body, so the checks would still have text to
    // search.
    QString breadcrumbs = text.mid(text.indexOf(u"\"breadcrumbs\""_s));
    EXPECT_FALSE(breadcrumbs.contains(uuid)) << breadcrumbs.toStdString();
    EXPECT_FALSE(breadcrumbs.contains(u'@')) << breadcrumbs.toStdString();
    // "deck" is no name but a word of the recorded task title: its absence shows that the content
    // line left nothing but its length.
    for (const QString &name : {u"Ada"_s, u"Lovelace"_s, u"ada_l"_s, u"deck"_s})
        EXPECT_FALSE(breadcrumbs.contains(name, Qt::CaseInsensitive)) << name.toStdString() << breadcrumbs.toStdString();
    EXPECT_EQ(IdentityMask({u"Ada"_s}).apply(u"Adaptive layout for Ada."_s), u"Adaptive layout for <name>."_s)
        << "only whole words are names";
}

TEST(CrashReportingTest, WithoutAnEndpointReportingIsOffWithOneLine)
{
    LogCapture logs;
    EXPECT_EQ(startCrashReporting({QString(), QString(), QString(), QString()}), nullptr);
    EXPECT_TRUE(logs.contains(QStringLiteral("⚠️ [CrashReporting] TUVO_CRASH_ENDPOINT is missing from the build settings — crash reporting is off")))
        << logs.lines().join(u"\n").toStdString();
    EXPECT_EQ(CrashReportingSettings{}.environmentOrDefault(), QStringLiteral("development"));
}

TEST(CrashReportingTest, OnlyHttpsOrThisMachineTakesReports)
{
    EXPECT_TRUE(CrashReportClient::isAcceptableEndpoint(QUrl(QStringLiteral("https://crash.example.com/api/7/store"))));
    EXPECT_TRUE(CrashReportClient::isAcceptableEndpoint(QUrl(QStringLiteral("http://127.0.0.1:9000/r"))));
    EXPECT_FALSE(CrashReportClient::isAcceptableEndpoint(QUrl(QStringLiteral("http://crash.example.com/r"))));
    EXPECT_FALSE(CrashReportClient::isAcceptableEndpoint(QUrl(QStringLiteral("file:///tmp/r"))));
}

// Runs the child program to its end in the given mode and hands back its exit status and its
// output. The result is the exit code after a normal exit; after a crash, QProcess on Unix gives
// the signal number there, so callers need the status to tell the two apart.
int runChild(const QString &mode, const QUrl &endpoint, const QString &folder, QProcess::ExitStatus *status, QString *output)
{
    QProcess child;
    // Both streams are read as one, so a log line is found whichever of them the child writes it
    // to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(TUVO_CRASH_CHILD), {mode, endpoint.toString(), folder});
    EXPECT_TRUE(child.waitForStarted(10000));
    // Waits on the other process while this one answers its requests.
    EXPECT_TRUE(test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 30000));
    *status = child.exitStatus();
    *output = QString::fromUtf8(child.readAll());
    return child.exitCode();
}

// Three runs share one folder and one backend: the first crashes and leaves a file, the second
// sends and removes it, and the third has to find nothing to send.
TEST(CrashReportingTest, ACrashLeavesOneReportThatIsSentOnceAtTheNextStartThenRemoved)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    // Neither level of this path exists yet, so the child has to create both before it can leave a
    // report.
    const QString folder = state.filePath(QStringLiteral("Quorvel/crashes"));
    BackendDouble backend;
    backend.on("POST", "/api/crash-reports", ScriptedReply::json(200, {{"id", "4f0c"}}));
    const QUrl endpoint = backend.url().resolved(QUrl(QStringLiteral("/api/crash-reports")));

    QProcess::ExitStatus status;
    QString output;
    const int signal = runChild(QStringLiteral("crash"), endpoint, folder, &status, &output);
    ASSERT_EQ(status, QProcess::CrashExit) << output.toStdString();
    // The default action of the signal must still end the process after the report is written: a
    // handler that exited normally would fail the status check above.
    EXPECT_EQ(signal, SIGSEGV);
    EXPECT_TRUE(output.contains(QStringLiteral("🛡️ [CrashReporting] started (environment=test)"))) << output.toStdString();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(u", ").toStdString();
    EXPECT_TRUE(files.first().endsWith(u".crash"));
    EXPECT_TRUE(backend.requests().isEmpty()) << "a crash is sent at the next start, not by the dying process";

    EXPECT_EQ(runChild(QStringLiteral("start"), endpoint, folder, &status, &output), 0) << output.toStdString();
    const auto posts = backend.requestsTo("POST", "/api/crash-reports");
    // Asserted rather than expected, because the lines below read the first request.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].header("Content-Type"), QByteArray("application/json"));
    const auto report = posts[0].json();
    EXPECT_EQ(report["level"], "fatal");
    EXPECT_EQ(report["environment"], "test");
    EXPECT_EQ(report["release"], "1.2.3");
    EXPECT_EQ(report["exception"]["values"][0]["type"], "SIGSEGV");
    EXPECT_FALSE(report["exception"]["values"][0]["stacktrace"]["frames"].empty());
    for (const char *personal : {"user", "server_name", "request"})
        EXPECT_FALSE(report.contains(personal)) << personal;
    // The second search shows that the breadcrumb's URL did reach the report, so the first cannot
    // pass merely because the breadcrumb is missing.
    const std::string body = posts[0].body.toStdString();
    EXPECT_EQ(body.find("secret"), std::string::npos) << body;
    EXPECT_NE(body.find("journal_entries?user_id=<redacted>&select=<redacted>"), std::string::npos) << body;
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    EXPECT_EQ(runChild(QStringLiteral("start"), endpoint, folder, &status, &output), 0) << output.toStdString();
    // The backend counts over all runs, so one request in total means this start sent none.
    EXPECT_EQ(backend.requestsTo("POST", "/api/crash-reports").size(), 1);
}

// A 503 tells of a server that is unavailable for now, so the same report may be taken later and
// its file has to stay. The child still exits with 0: a failed send is no failed start.
TEST(CrashReportingTest, AReportTheEndpointRefusesIsKeptForTheNextStart)
{
    QTemporaryDir state;
    const QString folder = state.filePath(QStringLiteral("crashes"));
    BackendDouble backend;
    backend.on("POST", "/r", ScriptedReply::html(503, "<html><body><h1>503 Service Temporarily Unavailable</h1></body></html>"));
    const QUrl endpoint = backend.url().resolved(QUrl(QStringLiteral("/r")));
    QProcess::ExitStatus status;
    QString output;
    runChild(QStringLiteral("crash"), endpoint, folder, &status, &output);
    EXPECT_EQ(runChild(QStringLiteral("start"), endpoint, folder, &status, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("⚠️ [CrashReporting] Couldn't send a report (HTTP 503)"))) << output.toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files).size(), 1);
}

// A 400 judges the report itself, and sending the same body again would get the same answer at
// every start, so the file is removed although nothing was accepted.
TEST(CrashReportingTest, AReportTheEndpointRejectsIsDroppedNotResentAtEveryStart)
{
    QTemporaryDir state;
    const QString folder = state.filePath(QStringLiteral("crashes"));
    BackendDouble backend;
    backend.on("POST", "/r", ScriptedReply::json(400, {{"detail", "invalid event"}}));
    const QUrl endpoint = backend.url().resolved(QUrl(QStringLiteral("/r")));
    QProcess::ExitStatus status;
    QString output;
    runChild(QStringLiteral("crash"), endpoint, folder, &status, &output);
    // Makes sure the crash run did leave a file; without this, the empty folder further down would
    // prove nothing.
    ASSERT_EQ(QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files).size(), 1);
    EXPECT_EQ(runChild(QStringLiteral("start"), endpoint, folder, &status, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("⚠️ [CrashReporting] The endpoint refused a report (HTTP 400); it is dropped")))
        << output.toStdString();
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files).isEmpty());
    EXPECT_EQ(runChild(QStringLiteral("start"), endpoint, folder, &status, &output), 0);
    EXPECT_EQ(backend.requestsTo("POST", "/r").size(), 1) << "not sent again";
}

// A start-up that keeps the user-interface thread busy for longer than the hang threshold is no hang: the
// watchdog starts with the event loop.
TEST(CrashReportingTest, ASlowStartUpIsNoHang)
{
    QTemporaryDir state;
    BackendDouble backend;
    backend.on("POST", "/r", ScriptedReply::json(200, {{"id", "1"}}));
    QProcess::ExitStatus status;
    QString output;
    EXPECT_EQ(runChild(QStringLiteral("slow-start"), backend.url().resolved(QUrl(QStringLiteral("/r"))),
                       state.filePath(QStringLiteral("crashes")), &status, &output),
              0)
        << output.toStdString();
    // The folder is new, so no earlier crash could account for a request: one arriving here would
    // have to come from this run.
    EXPECT_TRUE(backend.requestsTo("POST", "/r").isEmpty()) << output.toStdString();
}

TEST(CrashReportingTest, ABlockedUserInterfaceThreadSendsOneAppHanging)
{
    QTemporaryDir state;
    BackendDouble backend;
    backend.on("POST", "/r", ScriptedReply::json(200, {{"id", "1"}}));
    // Atomic because the watcher thread moves the clock forward while the watchdog and the client
    // read it through their callbacks.
    std::atomic<qint64> virtualMs{0};
    const QDateTime start(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    CrashReportClient::Options options{backend.url().resolved(QUrl(QStringLiteral("/r"))), QStringLiteral("test"), {},
                                       state.path()};
    // The client reads the same virtual clock as the watchdog, so stall times and the pause
    // between reports move together, and minutes pass without waiting.
    options.now = [&] { return start.addMSecs(virtualMs.load()); };
    CrashContentSwitchOff contentOff;
    BreadcrumbLog breadcrumbs;
    breadcrumbs.record(QtInfoMsg, QStringLiteral("quorvel"), QStringLiteral("🧭 [Nav] opened https://h.test/n?id=9"), start);
    CrashReportClient client(options, &breadcrumbs);
    QSignalSpy answered(&client, &CrashReportClient::reportAnswered);
    // Declared after the client because its callback uses it: locals are destroyed in reverse
    // order, so the watchdog goes first.
    HangWatchdog watchdog(2000, [&] { return virtualMs.load(); }, [&](qint64 stalled) { client.captureHang(stalled); });

    // The beat falls at virtual time 0. The stall reaches the 2000 ms threshold at the fourth tick
    // and passes it at the fifth. The ticks after that, up to 5000, belong to the same stall and
    // must not add a report.
    watchdog.heartbeat();
    // This thread stays blocked while the watchdog's thread looks at it every half second for 5 s.
    std::thread watcher([&] {
        for (int tick = 0; tick < 10; ++tick) {
            virtualMs += 500;
            watchdog.check();
        }
    });
    // The join keeps this thread from handling events. The reply is received only in the wait
    // below, which runs the event loop.
    watcher.join();
    ASSERT_TRUE(answered.wait(10000));
    ASSERT_EQ(backend.requestsTo("POST", "/r").size(), 1);
    const auto report = backend.requestsTo("POST", "/r")[0].json();
    EXPECT_EQ(report["exception"]["values"][0]["type"], "App Hanging");
    EXPECT_EQ(report["level"], "error");
    EXPECT_EQ(report["breadcrumbs"]["values"][0]["message"], "🧭 [Nav] opened https://h.test/n?id=<redacted>");

    // The thread beats again and stalls again a minute later: within 600 s of the last one, so dropped.
    watchdog.heartbeat();
    // The beat came at 5000 and the clock now stands at 65000, a stall far over the threshold. The
    // watchdog has reason to report, so it is the client's limit that is tested.
    virtualMs += 60000;
    watchdog.check();
    // Asks the client directly as well: its false answer shows that the refusal is its own,
    // whatever the watchdog did.
    EXPECT_FALSE(client.captureHang(3000));
    // A short real wait in which no answer may arrive, so that a request already on its way is not
    // missed by the count below.
    EXPECT_FALSE(answered.wait(200));
    EXPECT_EQ(backend.requestsTo("POST", "/r").size(), 1);
}

} // namespace
} // namespace quorvel::test
