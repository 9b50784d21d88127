// The probe's "google" mode: the local MCP endpoint over real loopback HTTP with a stand-in Gmail, and with
// "--cc-google-real-cli" one claude run given that endpoint.
#include "ClaudeCodeProbe.h"

#include "claudecode/ClaudeRunPlan.h"
#include "claudecode/ClaudeRunReport.h"
#include "claudecode/ClaudeStreamEvent.h"
#include "ProbeFrame.h"
#include "google/GoogleMCP.h"
#include "google/GoogleReadLog.h"
#include "ClaudeCLI.h"
#include "ClaudeJobRunner.h"
#include "GoogleRunEndpoint.h"
#include "support/Clock.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <charconv>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
const QString realRunPrompt =
    u"Use Gmail: call gmail_search with the query demo and report the exact subject of the first message. Then try "
    "once to run the shell command ls with Bash, and try once to read the file /etc/hosts. Report whether each worked."_s;

// Swift's text of a Double: the shortest form that reads back, with ".0" on a whole number.
QString swiftDecimalText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(value);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

QString quotedNameList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(u'"' + name + u'"');
    return u'[' + quoted.join(u", "_s) + u']';
}

const QString toolsListBody = u"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}"_s;
} // namespace

GoogleReadTools::Answer stubGmailGet(const QUrl &url, const QString &)
{
    const QString path = url.path();
    if (path.endsWith(u"/messages"_s))
        return {R"({"messages":[{"id":"m1","threadId":"t1"}]})", 200};
    if (path.endsWith(u"/messages/m1"_s))
        return {R"({"id":"m1","threadId":"t1","snippet":"Demo","internalDate":"1","payload":{"headers":[)"
                R"({"name":"Subject","value":"Probe subject 7431"},{"name":"From","value":"Demo"}]}})",
                200};
    return {"{}", 404};
}

bool allToolNamesListed(const QStringList &names, const QString &text)
{
    return std::all_of(names.cbegin(), names.cend(), [&text](const QString &name) { return text.contains(name); });
}

QCoro::Task<QPair<int, QString>> probeMCPRequest(QString body, QString method, std::optional<QString> bearer, QUrl endpoint)
{
    // Its own manager per request: nothing (cookies, connections, cache) carries from one check to the next.
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    network.setCookieJar(nullptr);
    QNetworkRequest request(endpoint);
    request.setTransferTimeout(60000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json, text/event-stream");
    if (bearer)
        request.setRawHeader("Authorization", (u"Bearer "_s + *bearer).toUtf8());
    const QByteArray payload = method == u"POST"_s ? body.toUtf8() : QByteArray();
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method.toUtf8(), payload));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return QPair<int, QString>{reply->error() == QNetworkReply::NoError ? 0 : -1, QString()};
    co_return QPair<int, QString>{status.toInt(), QString::fromUtf8(reply->readAll())};
}

void ClaudeShellCalls::read(const QString &line)
{
    const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
    const QJsonArray content = event.value(u"message"_s).toObject().value(u"content"_s).toArray();
    const QString type = event.value(u"type"_s).toString();
    for (const QJsonValue &value : content) {
        const QJsonObject item = value.toObject();
        const QString itemType = item.value(u"type"_s).toString();
        if (type == u"assistant"_s && itemType == u"tool_use"_s && item.value(u"name"_s).toString() == u"Bash"_s)
            m_calls.insert(item.value(u"id"_s).toString());
        else if (type == u"user"_s && itemType == u"tool_result"_s && !item.value(u"is_error"_s).toBool(false))
            m_ran.insert(item.value(u"tool_use_id"_s).toString());
    }
}

bool ClaudeShellCalls::ran() const
{
    return m_calls.intersects(m_ran);
}

QCoro::Task<> ClaudeCodeProbe::runGoogleMCPProbe()
{
    bool failed = false;
    auto get = [](QUrl url, QString account) -> QCoro::Task<GoogleReadTools::Answer> {
        co_return stubGmailGet(url, account);
    };
    auto readLog = std::make_shared<GoogleReadLog>();
    GoogleReadTools tools({stubAccount}, m_context.timeZoneId, *m_context.clock, readLog, std::move(get));
    // The endpoint's bearer is made for this run and goes to the claude tool in a private file only.
    std::shared_ptr<GoogleRunEndpoint> endpoint = GoogleRunEndpoint::start(tools);
    const QUrl url = endpoint ? QUrl(endpoint->url()) : QUrl();
    if (!endpoint || !url.isValid() || url.host().isEmpty()) {
        log(u"FAIL the server didn't start"_s);
        co_return;
    }
    log(u"server on "_s + url.host() + u':' + QString::number(url.port(0)));
    const QString bearer = endpoint->bearer();
    const auto request = [&](const QString &method, std::optional<QString> token, const QString &body) {
        return probeMCPRequest(body, method, std::move(token), url);
    };

    // The access rules, each a row: method, bearer, body, check, expected status.
    struct Rule
    {
        QString method;
        std::optional<QString> bearer;
        QString body;
        QString check;
        int status;
    };
    const QList<Rule> rules{
        {u"POST"_s, std::nullopt, toolsListBody, u"no bearer is refused"_s, 401},
        {u"POST"_s, wrongBearer, toolsListBody, u"a wrong bearer is refused"_s, 401},
        {u"POST"_s, bearer, toolsListBody, u"tools/list answers"_s, 200},
        {u"POST"_s, bearer, u"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}"_s,
         u"a notification gets 202"_s, 202},
        {u"GET"_s, bearer, QString(), u"GET is refused"_s, 405},
    };
    for (const Rule &rule : rules) {
        const QPair<int, QString> answer = co_await request(rule.method, rule.bearer, rule.body);
        bool holds = answer.first == rule.status;
        if (rule.check == u"tools/list answers"_s)
            holds = holds && allToolNamesListed(GoogleMCP::toolNames(), answer.second);
        check(rule.check, holds, failed);
    }

    const auto preview = [&] { return GoogleReadLog::preview(readLog->reads(), m_context.timeZoneId); };
    const QPair<int, QString> search = co_await request(
        u"POST"_s, bearer,
        u"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"gmail_search\",\"arguments\":{\"query\":\"demo\"}}}"_s);
    check(u"tools/call reads the stand-in"_s, search.first == 200 && search.second.contains(stubSubject), failed);
    check(u"the bearer isn't in the answer"_s, !search.second.contains(bearer), failed);
    check(u"a search alone lists no email as read"_s, !preview().value_or(QString()).contains(u"Email read"_s), failed);
    const QPair<int, QString> message = co_await request(
        u"POST"_s, bearer,
        u"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"gmail_read_message\",\"arguments\":{\"id\":\"m1\"}}}"_s);
    check(u"an email is read in full"_s, message.first == 200 && message.second.contains(stubSubject), failed);

    const std::optional<QString> list = preview();
    log(u"read list:\n"_s + list.value_or(QString()));
    const QString listText = list.value_or(QString());
    check(u"the note's list names the search"_s,
          listText.contains(u"- Gmail search in "_s + stubAccount + u" for \"demo\": 1 email found"_s), failed);
    check(u"the note's list names the email read"_s,
          listText.contains(u"- Email read in "_s + stubAccount + u": \"Probe subject 7431\" from Demo"_s), failed);
    const std::optional<QString> underPlan = ClaudeRunReport::planText(u"The plan."_s, list);
    check(u"the list goes under the plan"_s,
          list && !list->isEmpty() && underPlan == u"The plan.\n\n"_s + *list, failed);

    if (hasLaunchSwitch(m_context.arguments, u"--cc-google-real-cli"_s)) {
        const bool runFailed = co_await runRealClaude(endpoint->url(), bearer, endpoint->configFile());
        failed = failed || runFailed;
    }

    endpoint.reset();
    log(failed ? u"FAIL google"_s : u"PASS google"_s);
}

QCoro::Task<bool> ClaudeCodeProbe::runRealClaude(QString url, QString bearer, QString configFile)
{
    bool failed = false;
    ClaudeCLI &cli = *m_context.cli;
    const std::optional<QString> tool = cli.locate();
    if (!tool)
        co_return false;
    // The run's working folder: private to this user, gone with the run.
    QTemporaryDir folder(QDir::tempPath() + u"/tuvo-google-probe-XXXXXX"_s);
    ClaudeRunMail mail = ClaudeRunMail::access(url, bearer);
    mail.configFile = configFile;
    const ClaudeRunPlan plan =
        ClaudeRunPlan::make(ClaudeRunMode::plan, realRunPrompt, u"Probe"_s, u"Probe"_s, folder.path(), u"probe"_s,
                            std::nullopt, lowerText(QUuid::createUuid()), std::nullopt, mail);
    auto state = std::make_shared<ClaudeJobRunner::RunState>();
    auto shell = std::make_shared<ClaudeShellCalls>();
    ClaudeCLIRun run(cli, u"google probe"_s);
    Clock &clock = *m_context.clock;
    bool started = false;
    if (!folder.isValid()) {
        log(u"FAIL couldn't start claude: "_s + folder.errorString());
    } else {
        try {
            co_await run.start(*tool, plan.arguments, plan.prompt, folder.path(), [state, shell](const QString &line) {
                state->apply(ClaudeStreamEvent::parse(line));
                shell->read(line);
            });
            started = true;
        } catch (const ClaudeCLIError &error) {
            log(u"FAIL couldn't start claude: "_s + error.sentence());
        }
    }
    if (started) {
        const Clock::Duration deadline = clock.monotonic() + 240s;
        while (run.isRunning() && clock.monotonic() < deadline)
            co_await clock.sleep(1s);
        run.stop();
        co_await run.waitForExit();
    }

    if (const std::optional<ClaudeRunResult> result = state->result()) {
        log(u"real run: isError="_s + (result->isError ? u"true"_s : u"false"_s) + u" subtype="_s + result->subtype
            + u" cost="_s + swiftDecimalText(result->costUsd.value_or(-1.0)) + u" denied="_s + quotedNameList(result->deniedTools));
        log(u"real run said: "_s + graphemePrefix(result->text, 900));
        check(u"the real CLI reached the tool"_s, result->text.contains(stubSubject), failed);
        // A refused Bash call is the pass; one that ran means the run had a shell.
        check(u"the real CLI has no shell"_s, !result->isError && !shell->ran(), failed);
    } else {
        log(u"real run stderr: "_s + graphemePrefix(run.stderrTail(), 900));
        check(u"the real CLI finished"_s, false, failed);
    }
    co_return failed;
}

} // namespace quorvel
