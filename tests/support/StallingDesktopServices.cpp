#include "StallingDesktopServices.h"

#include "EventWait.h"
#include "PrivateSecretService.h"
#include "PrivateSessionBus.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtDBus/QDBusConnection>

namespace quorvel::test {

namespace {

const QString keyringName = QStringLiteral("org.freedesktop.secrets");

// A file that cannot be opened reads as empty, so the record can be asked for before the child has
// made it.
QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

StallingDesktopServices::StallingDesktopServices(const QString &busAddress, const QProcessEnvironment &environment, Mode mode,
                                                 bool keyringBehind)
{
    if (!m_folder.isValid()) {
        m_problem = QStringLiteral("no temporary folder for the stand-ins' record");
        return;
    }
    m_arguments = QStringList{QStringLiteral("--bus"), busAddress, QStringLiteral("--record"), m_folder.filePath(QStringLiteral("record.txt"))};
    // Never is passed on by leaving the option out; a delay of 250 ms adds "--answer-after-ms" and
    // "250".
    if (mode.delay())
        m_arguments << QStringLiteral("--answer-after-ms") << QString::number(mode.delay()->count());
    if (!keyringBehind)
        return;
    m_keyringBus = std::make_unique<PrivateSessionBus>();
    if (!m_keyringBus->running()) {
        m_problem = QStringLiteral("no private bus for the keyring behind the stand-in (dbus-daemon)");
        return;
    }
    m_keyringConnection = m_keyringBus->connect(QStringLiteral("stalling-keyring-behind"));
    QProcessEnvironment keyringEnvironment = environment;
    keyringEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_keyringBus->address());
    m_keyring = std::make_unique<PrivateSecretService>(*m_keyringConnection, keyringEnvironment);
    if (!m_keyring->problem().isEmpty()) {
        m_problem = m_keyring->problem();
        return;
    }
    m_arguments << QStringLiteral("--behind") << keyringName + u'=' + m_keyringBus->address();
}

bool StallingDesktopServices::start(bool signInToHandOver)
{
    if (!m_problem.isEmpty())
        return false;
    QStringList arguments = m_arguments;
    if (m_keyring && signInToHandOver)
        arguments << QStringLiteral("--hands-over-sign-in") << keyringName;
    for (const QString &name : namesLeftAlone())
        arguments << QStringLiteral("--spare") << name;
    // A set, as a library's name may be spelled in the sources too and should reach the command
    // line once.
    QSet<QString> names;
    for (const QString &name : namesInSources(QStringLiteral(TUVO_SOURCE_DIR)) + namesOfLibraries())
        names.insert(name);
    // The keyring's stand-in is there whatever the sources spell.
    if (m_keyring)
        names.insert(keyringName);
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    arguments << sorted;
    m_standIns.setProcessChannelMode(QProcess::MergedChannels);
    // Output goes to a file, so no pipe has to be drained while tests run, and the text is there
    // for the message of a failed start.
    m_standIns.setStandardOutputFile(m_folder.filePath(QStringLiteral("stand-ins.txt")));
    m_standIns.start(QStringLiteral(TUVO_STALLING_SERVICES), arguments);
    if (!m_standIns.waitForStarted(10000)) {
        m_problem = QStringLiteral("the stand-ins did not start: ") + m_standIns.errorString();
        return false;
    }
    const auto ready = [this] { return record().contains(QStringLiteral("\nready\n")); };
    // The child's exit ends the wait too, so a crash does not cost the full 30 seconds; that is
    // why `ready()` is asked again afterwards.
    if (!waitUntil([&] { return ready() || m_standIns.state() == QProcess::NotRunning; }, 30000) || !ready()) {
        m_problem = QStringLiteral("the stand-ins did not take their names: ") + contents(m_folder.filePath(QStringLiteral("stand-ins.txt")))
            + record();
        return false;
    }
    return true;
}

StallingDesktopServices::~StallingDesktopServices()
{
    stop();
    m_keyring.reset();
    m_keyringConnection.reset();
}

void StallingDesktopServices::stop()
{
    if (m_standIns.state() == QProcess::NotRunning)
        return;
    m_standIns.terminate();
    if (!waitUntil([this] { return m_standIns.state() == QProcess::NotRunning; }, 10000)) {
        m_standIns.kill();
        m_standIns.waitForFinished(10000);
    }
}

QString StallingDesktopServices::record() const
{
    // Its first line is a claim: a leading line end lets every line be found by "\n<line>\n".
    return u'\n' + contents(m_folder.filePath(QStringLiteral("record.txt")));
}

QList<QStringList> StallingDesktopServices::lines(const QString &kind) const
{
    QList<QStringList> found;
    for (const QString &line : record().split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.constFirst() == kind)
            found.append(fields);
    }
    return found;
}

QList<StallingDesktopServices::Call> StallingDesktopServices::calls(const QString &kind) const
{
    // "<kind> pid name path interface member".
    QList<Call> found;
    // Lines with too few fields, such as one still being written, are skipped. The fields "held",
    // "42", "org.a.B", "/x", "org.a.I", "Get" give pid 42 and member "Get".
    for (const QStringList &fields : lines(kind))
        if (fields.size() >= 6)
            found.append({fields.at(1).toLongLong(), fields.at(2), fields.at(3), fields.at(4), fields.at(5)});
    return found;
}

QList<StallingDesktopServices::Call> StallingDesktopServices::asked(const QString &kind) const
{
    // "<kind> pid name how".
    QList<Call> found;
    for (const QStringList &fields : lines(kind))
        if (fields.size() >= 4)
            found.append({fields.at(1).toLongLong(), fields.at(2), {}, {}, fields.at(3)});
    return found;
}

QStringList StallingDesktopServices::heldNames() const
{
    QStringList names;
    for (const QStringList &fields : lines(QStringLiteral("claimed")))
        if (fields.size() >= 2)
            names.append(fields.at(1));
    return names;
}

QStringList StallingDesktopServices::namesInSources(const QString &sourceRoot)
{
    // A whole string literal that starts with one of four prefixes and has at least one more
    // dotted part; the capture leaves out the quotes.
    static const QRegularExpression literal(QStringLiteral("\"((?:org|com|net|io)(?:\\.[A-Za-z_][A-Za-z0-9_-]*)+)\""));
    QSet<QString> names;
    for (const char *folder : {"Platform", "QuorvelCore", "QuorvelImport", "Tuvo_Cortivane"}) {
        QDirIterator files(sourceRoot + u'/' + QString::fromLatin1(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString text = contents(files.next());
            // A file without "QDBus" in its text is passed over, so a service name spelled only
            // there is not found.
            if (!text.contains(QStringLiteral("QDBus")))
                continue;
            for (const QRegularExpressionMatch &match : literal.globalMatch(text)) {
                // "org.kde.StatusNotifierWatcher" has two dots and is kept, "org.example" has one
                // and is not; "org.freedesktop.DBus.Properties" falls to the prefix test.
                const QString name = match.captured(1);
                // The bus's own names and its errors are no service.
                if (!name.startsWith(QStringLiteral("org.freedesktop.DBus")) && name.count(u'.') >= 2)
                    names.insert(name);
            }
        }
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

const QStringList &StallingDesktopServices::namesOfLibraries()
{
    static const QStringList names{
        // Qt's tray icon looks for the desktop's tray watcher (QSystemTrayIcon::isSystemTrayAvailable).
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        // Qt's accessibility bridge reads whether assistive technology is on (QSpiAccessibleBridge).
        QStringLiteral("org.a11y.Bus"),
    };
    return names;
}

const QStringList &StallingDesktopServices::namesLeftAlone()
{
    // None now: the accessibility bus, which Qt's bridge asks with blocking calls as the first control is made, is
    // asked by the app first, within a bound.
    static const QStringList names;
    return names;
}

} // namespace quorvel::test
