#include "ProbeFrame.h"

#include <QtGui/QKeySequence>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtQuick/QQuickWindow>

#include <charconv>
#include <cstdio>

namespace quorvel {

namespace {

QString verdictLine(const QString &word, const QString &text)
{
    return word + QStringLiteral(" \u2014 ") + text;
}

} // namespace

bool hasLaunchSwitch(const QStringList &arguments, const QString &name)
{
    return arguments.indexOf(name, 1) >= 1;
}

std::optional<QString> launchValue(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name, 1);
    if (at < 1 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<double> readLaunchNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    double value = 0;
    // from_chars never skips blanks nor reads a locale, and `ptr` tells whether the whole text was the number.
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (bytes.isEmpty() || ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<double> launchNumber(const QStringList &arguments, const QString &name)
{
    const std::optional<QString> text = launchValue(arguments, name);
    return text ? readLaunchNumber(*text) : std::nullopt;
}

QString probeReportFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/Quorvel/snapshots");
}

QQuickWindow *probeMainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->objectName().startsWith(QStringLiteral("main")) && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    return nullptr;
}

QString passLine(const QString &what) { return verdictLine(QStringLiteral("PASS"), what); }
QString failLine(const QString &what) { return verdictLine(QStringLiteral("FAIL"), what); }
QString failedLine(const QString &reason) { return verdictLine(QStringLiteral("FAILED"), reason); }
QString skippedLine(const QString &reason) { return verdictLine(QStringLiteral("SKIPPED"), reason); }

void printProbeLine(const QString &taggedLine)
{
    const QByteArray out = (taggedLine + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

void ProbeReport::log(const QString &line)
{
    m_lines.append(line);
    printProbeLine(m_tag + line);
}

std::optional<QString> writeProbeReport(const QStringList &lines, const QString &fileName, QString *error)
{
    const QString folder = probeReportFolder();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder on this computer");
        return std::nullopt;
    }
    return writeProbeReportIn(folder, lines, fileName, error);
}

std::optional<QString> writeProbeReportIn(const QString &folder, const QStringList &lines, const QString &fileName,
                                          QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<QString> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Report names are the probes' own, but a name is a file in the folder and never a path elsewhere.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..")
        return fail(QStringLiteral("the report name must be a plain file name"));
    if (folder.isEmpty())
        return fail(QStringLiteral("no data folder on this computer"));
    // A folder that cannot be made shows in the write that follows.
    QDir().mkpath(folder);
    QSaveFile file(folder + u'/' + fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(lines.join(u'\n').toUtf8());
    if (!file.commit())
        return fail(file.errorString());
    return file.fileName();
}

std::optional<QString> quitAfterReport(const QStringList &lines, const QString &fileName, const std::function<void()> &quit)
{
    const std::optional<QString> written = writeProbeReport(lines, fileName);
    if (quit)
        quit();
    else if (QCoreApplication *app = QCoreApplication::instance())
        // Queued, so that a quit asked before the event loop runs is not lost.
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return written;
}

void postClick(QQuickWindow *window, QPointF point, InputDelivery delivery)
{
    if (!window)
        return;
    if (delivery == InputDelivery::sent) {
        window->raise();
        window->requestActivate();
    }
    if (delivery == InputDelivery::sent) {
        sendMouseButton(window, point, true);
        sendMouseButton(window, point, false);
        return;
    }
    // Posted: both halves wait at the back of the event queue, in order, and each is made when its turn comes. An
    // event made now would share the pointer's point with the events before it: a pointer move from the system
    // (a window mapped or resized under it) would carry the waiting press to where the pointer is.
    QMetaObject::invokeMethod(window, [window, point] { sendMouseButton(window, point, true); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(window, [window, point] { sendMouseButton(window, point, false); }, Qt::QueuedConnection);
}

void sendMouseButton(QQuickWindow *window, QPointF point, bool pressed)
{
    if (!window)
        return;
    // Each event is made right before it is delivered: an event takes the pointer's state when it is built,
    // and a release built before its press was delivered finds no control holding the pointer.
    QMouseEvent click(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, point, point,
                      window->mapToGlobal(point), Qt::LeftButton, pressed ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    // The system's uptime, as input events carry it: a press and release both at zero read as no time at all.
    click.setTimestamp(quint64(QDeadlineTimer::current().deadline()));
    QCoreApplication::sendEvent(window, &click);
}

namespace {

QList<QKeySequence> sequencesOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Int)
        return QKeySequence::keyBindings(QKeySequence::StandardKey(value.toInt()));
    if (value.canConvert<QString>() && !value.toString().isEmpty())
        return {QKeySequence(value.toString())};
    return {};
}

// The window's enabled shortcut for the key, found as the window's shortcut map would: an event sent to a
// window reaches its items only, never the shortcuts the keyboard would trigger first.
QObject *shortcutFor(QQuickWindow *window, const QKeySequence &pressed)
{
    for (QObject *candidate : window->contentItem()->findChildren<QObject *>()) {
        if (!candidate->inherits("QQuickShortcut") || !candidate->property("enabled").toBool())
            continue;
        QList<QKeySequence> sequences = sequencesOf(candidate->property("sequence"));
        for (const QVariant &one : candidate->property("sequences").toList())
            sequences += sequencesOf(one);
        if (sequences.contains(pressed))
            return candidate;
    }
    return nullptr;
}

} // namespace

void pressKey(QQuickWindow *window, const QString &text, int key, Qt::KeyboardModifiers modifiers)
{
    if (!window)
        return;
    if (QObject *shortcut = shortcutFor(window, QKeySequence(QKeyCombination(modifiers, Qt::Key(key))))) {
        QMetaObject::invokeMethod(shortcut, "activated");
        return;
    }
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &up);
}

} // namespace quorvel
