/*
 * Turns crashes and hangs into JSON reports and hands them to a sender living on a separate
 * thread. Leftover crash files are read, made into events and passed to capture(); a stall seen by
 * the watchdog takes the same path through captureHang(). capture() asks the budget, encodes on
 * the calling thread and queues the bytes for the sender, whose answer comes back as a signal on
 * the client's own thread. There a counter of unanswered crash files decides when
 * allCrashReportsHandled is emitted.
 */
#include "CrashReportClient.h"

#include "BreadcrumbLog.h"
#include "CrashReportSender.h"
#include "CrashSignalHandler.h"
#include "HangWatchdog.h"

#include "support/Json.h"

#include <QtCore/QDir>
#include <QtNetwork/QHostAddress>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

namespace quorvel {
namespace {

// UTC with milliseconds, so 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
QString isoTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Only bool, int, long long and double keep their JSON type. Any other type goes through
// QVariant::toString, so an unsigned 7 arrives as the string "7" and a value with no text form as
// an empty string.
Json variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::Double: return value.toDouble();
    default: return value.toString().toStdString();
    }
}

} // namespace

// The budget reads its limits from m_options, not from the moved-from parameter, which relies on
// m_options being declared before m_budget.
CrashReportClient::CrashReportClient(Options options, const BreadcrumbLog *breadcrumbs, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_breadcrumbs(breadcrumbs)
    , m_budget(m_options.maxHangsPerLaunch, m_options.minimumHangInterval)
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("crash-reporting"));
    // The sender gets no parent, because Qt refuses to move an object that has one to another
    // thread.
    m_sender = new CrashReportSender(m_options.endpoint);
    m_sender->moveToThread(m_thread);
    // The sender is destroyed by its own thread: deferred deletes still run there after finished.
    connect(m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    // With this as context the lambda runs on the client's thread, so the counter needs no lock.
    // Hang reports carry an empty file name and are not counted.
    connect(m_sender, &CrashReportSender::answered, this, [this](bool delivered, const QString &file) {
        Q_EMIT reportAnswered(delivered);
        if (!file.isEmpty() && --m_crashesInFlight == 0)
            Q_EMIT allCrashReportsHandled();
    });
    m_thread->start();
}

CrashReportClient::~CrashReportClient()
{
    // The watchdog goes first, since its callback posts to the sender. A running QThread must not
    // be deleted, hence quit and wait before the delete; a crash still unanswered by then keeps
    // its file.
    stopWatchingForHangs();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void CrashReportClient::watchForHangs(qint64 thresholdMs, int intervalMs)
{
    // Makes a second call a restart with the new values instead of a second timer and watchdog.
    stopWatchingForHangs();
    m_watchdog = std::make_unique<HangWatchdog>(thresholdMs, &HangWatchdog::steadyNow,
                                                [this](qint64 stalledMs) { captureHang(stalledMs); });
    m_heartbeat = new QTimer(this);
    m_heartbeat->setInterval(intervalMs);
    HangWatchdog *watchdog = m_watchdog.get();
    connect(m_heartbeat, &QTimer::timeout, this, [watchdog] { watchdog->heartbeat(); });
    m_heartbeat->start();
    // The event loop ends before the process does: a quiet UI thread then is no hang.
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &CrashReportClient::stopWatchingForHangs);
    m_watchdog->startThread(intervalMs);
}

void CrashReportClient::stopWatchingForHangs()
{
    // Destroying the watchdog joins its thread, so no captureHang() can run after this line. The
    // timer's lambda holds a raw pointer to the watchdog, but the timer fires on this same thread
    // and cannot do so between the two deletions. Calling this with nothing running does no harm.
    m_watchdog.reset();
    delete m_heartbeat;
    m_heartbeat = nullptr;
}

bool CrashReportClient::isAcceptableEndpoint(const QUrl &endpoint)
{
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return false;
    if (endpoint.scheme() == u"https")
        return true;
    // A host that is not an IP literal makes a null QHostAddress, which is not loopback, so plain
    // http to any name but localhost is turned down.
    return endpoint.scheme() == u"http"
           && (endpoint.host() == u"localhost" || QHostAddress(endpoint.host()).isLoopback());
}

bool CrashReportClient::capture(CrashEvent event, const QString &fileToRemoveWhenSent)
{
    const std::optional<QString> type = event.type.isEmpty() ? std::nullopt : std::optional(event.type);
    if (!m_budget.shouldSend(type, m_options.now()))
        return false;
    const QByteArray body = encode(event);
    // Queued, so send() runs on the sender's thread; the call by name needs send() to stay a slot.
    // True therefore means handed over, not delivered.
    QMetaObject::invokeMethod(m_sender, "send", Qt::QueuedConnection, Q_ARG(QByteArray, body),
                              Q_ARG(QString, fileToRemoveWhenSent));
    return true;
}

bool CrashReportClient::captureHang(qint64 stalledMs)
{
    // Called on the watchdog's thread while the user-interface thread is stuck. The frames stay
    // empty, so encode() leaves out the stack trace.
    CrashEvent event{QStringLiteral("App Hanging"),
                     QStringLiteral("The user-interface thread did not respond for %1 ms.").arg(stalledMs),
                     QStringLiteral("error"),
                     m_options.now(),
                     {},
                     m_breadcrumbs ? m_breadcrumbs->snapshot() : QList<Breadcrumb>{}};
    return capture(std::move(event));
}

CrashEvent CrashReportClient::eventFromCrashFile(const CrashFileReport &report)
{
    // The timestamp is the moment of the crash, not of this start. The name is empty when the
    // file's first line had fewer than three words.
    CrashEvent event{report.signalName.isEmpty() ? QStringLiteral("SIGNAL") : report.signalName,
                     CrashFileReport::describeSignal(report.signalNumber),
                     QStringLiteral("fatal"),
                     QDateTime::fromSecsSinceEpoch(report.crashedAtSeconds, Qt::UTC),
                     report.frames,
                     {}};
    for (const QString &line : report.breadcrumbLines) {
        // Only the first tab separates: "1500<tab>a<tab>b" gives 1500 ms and the message
        // "a<tab>b". A line without a tab has no time and is skipped.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        event.breadcrumbs.append(
            {QDateTime::fromMSecsSinceEpoch(line.left(tab).toLongLong(), Qt::UTC), QStringLiteral("log"), line.mid(tab + 1), {}});
    }
    return event;
}

int CrashReportClient::sendPendingCrashes()
{
    const QDir folder(m_options.crashesFolder);
    // The pattern does not match names ending in ".crash.part", so unfinished files are left
    // alone.
    const QStringList files = folder.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name);
    int sent = 0;
    for (const QString &name : files) {
        const QString path = folder.filePath(name);
        const std::optional<CrashFileReport> report = CrashFileReport::read(path);
        if (!report) {
            // Not one of ours, or damaged beyond reading: it would never send.
            QFile::remove(path);
            continue;
        }
        // Counted before capture() and taken back if the budget drops the report; that file stays
        // on disk for the next start. With three files and one dropped, the counter ends at 2 and
        // the second answer brings it to 0.
        ++m_crashesInFlight;
        if (capture(eventFromCrashFile(*report), path))
            ++sent;
        else
            --m_crashesInFlight;
    }
    // With nothing to wait for, no answer would ever trigger the signal. It is queued so that a
    // caller can still connect after this returns.
    if (m_crashesInFlight == 0)
        QMetaObject::invokeMethod(this, &CrashReportClient::allCrashReportsHandled, Qt::QueuedConnection);
    return sent;
}

QByteArray CrashReportClient::encode(const CrashEvent &event) const
{
    Json frames = Json::array();
    // Innermost frame last, as crash services read a stack.
    for (auto frame = event.frames.crbegin(); frame != event.frames.crend(); ++frame)
        frames.push_back({{"function", frame->toStdString()}});
    Json crumbs = Json::array();
    for (const Breadcrumb &raw : event.breadcrumbs) {
        const Breadcrumb crumb = redactBreadcrumbURL(raw);
        Json data = Json::object();
        for (auto entry = crumb.data.cbegin(); entry != crumb.data.cend(); ++entry)
            data[entry.key().toStdString()] = variantToJson(entry.value());
        crumbs.push_back({{"timestamp", isoTimestamp(crumb.timestamp).toStdString()},
                          {"category", crumb.category.toStdString()},
                          {"message", crumb.message.toStdString()},
                          {"data", data}});
    }
    Json exception = {{"type", event.type.toStdString()}, {"value", event.value.toStdString()}};
    if (!frames.empty())
        exception["stacktrace"] = {{"frames", frames}};
    // The id is new on each call, so a crash sent again at a later start carries another one.
    // Id128 is the UUID as 32 hex digits without dashes.
    Json document = {{"event_id", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
                     {"timestamp", isoTimestamp(event.timestamp).toStdString()},
                     {"platform", "native"},
                     {"level", event.level.toStdString()},
                     {"environment", m_options.environment.toStdString()}};
    if (!m_options.release.isEmpty())
        document["release"] = m_options.release.toStdString();
    document["contexts"] = {{"os", {{"name", "Linux"}}}};
    document["exception"] = {{"values", Json::array({exception})}};
    document["breadcrumbs"] = {{"values", crumbs}};
    return QByteArray::fromStdString(document.dump());
}

} // namespace quorvel
