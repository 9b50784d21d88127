// The desktop's services present on a launch's session bus and stalling: one stand-in for each name, which takes
// every call and answers after a delay or never, and a watch over every call on the bus that claims a name the
// moment someone asks for one nobody holds. What it sees goes to the record file (CallRecord); "ready" on standard
// output once the names are held and the watch sees the bus.
//   tuvo-stalling-services --bus ADDRESS --record FILE [--answer-after-ms N] [--spare NAME]...
//                          [--behind NAME=ADDRESS] [--hands-over-sign-in NAME] NAME...
#include "BusCallWatch.h"
#include "CallRecord.h"
#include "StandInName.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <sys/prctl.h>

using namespace quorvel::test;

namespace {

// Asked on the bus once the watch runs: seeing it means the watch sees every call made after it.
const QString readyMark = QStringLiteral("org.quorvel.StandIns.WatchSeesTheBus");

// The names an AddMatch rule waits on: the sender it listens to, and the name whose owner it follows.
QStringList namesInRule(const QString &rule)
{
    QStringList names;
    static const QRegularExpression part(QStringLiteral("(sender|arg0)='([^']*)'"));
    for (const QRegularExpressionMatch &match : part.globalMatch(rule))
        names.append(match.captured(2));
    return names;
}

bool wellKnown(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(u':') && name != QStringLiteral("org.freedesktop.DBus") && name != readyMark
        && name.contains(u'.');
}

class StandInRoster : public QObject
{
public:
    struct Options
    {
        QString busAddress;
        std::optional<int> answerAfterMs;
        QHash<QString, QString> behind;
        QSet<QString> handsOverSignIn;
        // Names never held, however they are asked for.
        QSet<QString> spared;
    };

    StandInRoster(Options options, CallRecord &record)
        : m_options(std::move(options))
        , m_record(record)
        , m_control(QDBusConnection::connectToBus(m_options.busAddress, QStringLiteral("stand-ins control")))
    {
        m_ours.insert(m_control.baseService());
    }

    bool connected() const { return m_control.isConnected(); }

    void claim(const QString &name, const QString &why)
    {
        if (m_names.count(name) != 0 || m_options.spared.contains(name))
            return;
        StandInName::Setup setup{m_options.busAddress, name, m_options.answerAfterMs, m_options.behind.value(name),
                                 m_options.handsOverSignIn.contains(name), [this](const QString &sender) { return pidOf(sender); }};
        auto standIn = std::make_unique<StandInName>(std::move(setup), m_record);
        m_record.line({standIn->claimed() ? QStringLiteral("claimed") : QStringLiteral("refused"), name, why});
        m_ours.insert(standIn->uniqueName());
        m_uniqueNames.insert(standIn->uniqueName(), name);
        m_names.emplace(name, std::move(standIn));
    }

    void seen(const BusCallWatch::Call &call)
    {
        if (call.firstText == readyMark) {
            m_watchSeesTheBus = true;
            return;
        }
        if (m_ours.contains(call.sender))
            return;
        const QString pid = QString::number(pidOf(call.sender));
        // A caller that looked up the owner (GDBus proxies do) calls a stand-in by its unique name.
        const QString destination = m_uniqueNames.value(call.destination, call.destination);
        m_record.line({QStringLiteral("call"), pid, destination, call.path, call.interface, call.member, call.firstText});
        QStringList asked;
        if (call.destination == QStringLiteral("org.freedesktop.DBus")) {
            if (call.member == QStringLiteral("AddMatch"))
                asked = namesInRule(call.firstText);
            else if (call.member == QStringLiteral("NameHasOwner") || call.member == QStringLiteral("GetNameOwner")
                     || call.member == QStringLiteral("StartServiceByName"))
                asked = {call.firstText};
        } else {
            asked = {destination};
        }
        for (const QString &name : std::as_const(asked)) {
            if (!wellKnown(name) || m_names.count(name) != 0)
                continue;
            if (m_options.spared.contains(name)) {
                m_record.line({QStringLiteral("spared"), pid, name, call.member});
                continue;
            }
            // Nobody held it when it was asked for: held from now on, and the test hears of it.
            m_record.line({QStringLiteral("unheld"), pid, name, call.member});
            claim(name, QStringLiteral("asked"));
        }
    }

    void markWhenWatching(const std::function<void()> &ready)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [this, timer, ready] {
            if (!m_watchSeesTheBus) {
                m_control.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
                                    << readyMark);
                return;
            }
            timer->stop();
            ready();
        });
        timer->start();
    }

private:
    qint64 pidOf(const QString &sender)
    {
        if (sender.isEmpty())
            return 0;
        const auto known = m_pids.constFind(sender);
        if (known != m_pids.constEnd())
            return *known;
        const QDBusReply<uint> pid = m_control.interface()->servicePid(sender);
        const qint64 found = pid.isValid() ? pid.value() : 0;
        m_pids.insert(sender, found);
        return found;
    }

    Options m_options;
    CallRecord &m_record;
    QDBusConnection m_control;
    std::map<QString, std::unique_ptr<StandInName>> m_names;
    QSet<QString> m_ours;
    QHash<QString, QString> m_uniqueNames;
    QHash<QString, qint64> m_pids;
    bool m_watchSeesTheBus = false;
};

} // namespace

int main(int argc, char *argv[])
{
    // Whoever started it may end without a word: the stand-ins go with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption bus(QStringLiteral("bus"), QStringLiteral("The bus."), QStringLiteral("address"));
    const QCommandLineOption recordFile(QStringLiteral("record"), QStringLiteral("The record."), QStringLiteral("file"));
    const QCommandLineOption answerAfter(QStringLiteral("answer-after-ms"), QStringLiteral("The delay."), QStringLiteral("ms"));
    const QCommandLineOption behind(QStringLiteral("behind"), QStringLiteral("A real service."), QStringLiteral("name=address"));
    const QCommandLineOption handsOver(QStringLiteral("hands-over-sign-in"), QStringLiteral("A keyring."), QStringLiteral("name"));
    const QCommandLineOption spare(QStringLiteral("spare"), QStringLiteral("A name left alone."), QStringLiteral("name"));
    parser.addOptions({bus, recordFile, answerAfter, behind, handsOver, spare});
    parser.addPositionalArgument(QStringLiteral("names"), QStringLiteral("The names to hold."));
    parser.process(app);

    CallRecord record(parser.value(recordFile));
    if (!record.open()) {
        std::fprintf(stderr, "no record file\n");
        return 2;
    }
    StandInRoster::Options options{parser.value(bus), {}, {}, {}, {}};
    if (parser.isSet(answerAfter))
        options.answerAfterMs = parser.value(answerAfter).toInt();
    for (const QString &pair : parser.values(behind))
        options.behind.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    for (const QString &name : parser.values(handsOver))
        options.handsOverSignIn.insert(name);
    for (const QString &name : parser.values(spare))
        options.spared.insert(name);

    StandInRoster roster(options, record);
    if (!roster.connected()) {
        std::fprintf(stderr, "no bus at %s\n", qPrintable(options.busAddress));
        return 2;
    }
    for (const QString &name : parser.positionalArguments())
        roster.claim(name, QStringLiteral("given"));
    BusCallWatch watch(options.busAddress);
    if (!watch.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(watch.problem()));
        return 2;
    }
    QObject::connect(&watch, &BusCallWatch::called, &roster, [&roster](const BusCallWatch::Call &call) { roster.seen(call); });
    roster.markWhenWatching([&record] {
        record.line({QStringLiteral("ready")});
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
