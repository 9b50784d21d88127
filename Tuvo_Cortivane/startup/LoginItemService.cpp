/*
 * Keeps a desktop autostart entry in step with the user's choice, with the file itself as the only
 * record and m_status a cached reading of it. The constructor, each activation of the application
 * and the end of each write re-read the file through readStatus(). setEnabled() queues changes by
 * turn number, builds the entry text on its own thread and hands the disk work to writeEntry() on
 * a worker. Failures travel back as text and are thrown only after the queue has moved on.
 */
#include "LoginItemService.h"

#include "RelocationOffer.h"
#include "support/OffThread.h"
#include "support/SignalWake.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>

namespace quorvel {

LoginItemService::LoginItemService(QString autostartFolder, QString command, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(autostartFolder))
    , m_command(std::move(command))
{
    m_status = readStatus();
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refreshStatus();
        });
}

LoginItemService &LoginItemService::shared()
{
    // Never deleted, so it isn't torn down among other statics at exit.
    static LoginItemService *const instance = new LoginItemService(defaultAutostartFolder(), defaultCommand());
    return *instance;
}

QString LoginItemService::defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString LoginItemService::defaultCommand()
{
    // An AppImage runs from a temporary mount; the image itself is what must start at login.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    return appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage;
}

QString LoginItemService::entryPath() const
{
    return QDir(m_folder).filePath(entryFileName);
}

QString LoginItemService::quotedExecArgument(const QString &argument)
{
    // Desktop-entry Exec rules: a quoted argument escapes " ` $ \ with a backslash, and "%" is doubled;
    // the value as a whole then escapes every backslash once more.
    QString quoted;
    // For example, /opt/a$b 5% first becomes /opt/a\$b 5%%, then the doubling below makes it
    // /opt/a\\$b 5%%. A backslash in the path ends up as four.
    for (const QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += QLatin1Char('\\');
        if (character == u'%')
            quoted += QLatin1Char('%');
        quoted += character;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Comes after the doubling, or this escape's own backslash would be doubled too. A raw line
    // break would end the Exec line early.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray LoginItemService::entryText() const
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tuvo Cortivane\n"
                                  "Exec=%1\n"
                                  "Icon=tuvo-cortivane\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(quotedExecArgument(m_command));
    text.remove(QLatin1Char('\r'));
    return text.toUtf8();
}

LoginItemService::Status LoginItemService::readStatus() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Other groups, such as desktop actions, may carry their own keys; only a Hidden in
            // the main group counts.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Both sides are trimmed, so "Hidden = true" matches as well; the value is compared
        // case-sensitively.
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == "Hidden"
            && line.mid(equals + 1).trimmed() == "true")
            return Status::notRegistered;
    }
    return Status::enabled;
}

void LoginItemService::refreshStatus()
{
    const Status status = readStatus();
    const bool changed = status != m_status;
    m_status = status;
    if (changed)
        Q_EMIT statusChanged();
}

namespace {

// On a worker: the autostart folder may be on a disk that stalls. Answers the failure, empty when it took.
QString writeEntry(const QString &folder, const QString &path, const QByteArray &text, bool enabled)
{
    if (enabled) {
        QDir().mkpath(folder);
        // QSaveFile replaces the entry only on commit, so a failed write leaves the earlier one
        // intact.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit())
            return QStringLiteral("Couldn't turn on starting at login: ") + file.errorString();
        return {};
    }
    QFile file(path);
    // Removing an entry that is already absent counts as success.
    if (file.exists() && !file.remove())
        return QStringLiteral("Couldn't turn off starting at login: ") + file.errorString();
    return {};
}

} // namespace

QCoro::Task<> LoginItemService::setEnabled(bool enabled)
{
    if (isRunningFromDiskImage())
        co_return;
    QPointer<LoginItemService> self(this);
    // Changes are written in the order they were asked, so a quick on-then-off ends off.
    const quint64 turn = m_nextTurn++;
    // The first call takes turn 0 and passes at once; a second takes 1 and sleeps until the first
    // raises m_writingTurn to 1. Every waiter wakes on each signal, hence the loop.
    while (m_writingTurn != turn) {
        const bool alive = co_await SignalWake(this, &LoginItemService::writeFinished);
        if (!alive || !self)
            co_return;
    }
    QString failure;
    try {
        // The worker gets copies, so it never touches this object, which may be destroyed
        // meanwhile.
        failure = co_await runOffThread([folder = m_folder, path = entryPath(), text = entryText(), enabled] {
            return writeEntry(folder, path, text, enabled);
        });
    } catch (const std::exception &error) {
        // Kept instead of rethrown here: leaving before the turn advances would block every later
        // change.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Must rise before the signal, since woken waiters compare their turn with it.
    ++m_writingTurn;
    Q_EMIT writeFinished();
    refreshStatus();
    if (!failure.isEmpty())
        throw LoginItemError(failure);
}

} // namespace quorvel
