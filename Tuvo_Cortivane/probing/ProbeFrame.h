#pragma once

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QQuickWindow;

namespace quorvel {

// The frame every launch probe and demonstration shares: its switch, its values, its report lines on the
// console and in $XDG_DATA_HOME/Quorvel/snapshots, and the synthetic input it gives the app's own window.

// True when one argument after the program's path is exactly `name` ("--snapshot" is not "--snapshot-delay").
bool hasLaunchSwitch(const QStringList &arguments, const QString &name);
// The argument right after the first `name`, unchanged (even when it starts with "--"); none when the switch
// is absent or last.
std::optional<QString> launchValue(const QStringList &arguments, const QString &name);
// The whole text as a C-locale decimal number; a blank, a unit or anything else around it makes it absent.
std::optional<double> readLaunchNumber(const QString &text);
std::optional<double> launchNumber(const QStringList &arguments, const QString &name);

// The folder the reports and window pictures go to (empty when no data folder resolves); the writers make it.
QString probeReportFolder();

// The first visible window whose name begins with "main", or none.
QQuickWindow *probeMainWindow();

// Verdict words at the start of report lines.
QString passLine(const QString &what);
QString failLine(const QString &what);
QString failedLine(const QString &reason);
QString skippedLine(const QString &reason);

// One whole line on standard output at once, even into a pipe.
void printProbeLine(const QString &taggedLine);

// A probe's report lines; each one is printed at once, behind the probe's tag, on standard output.
class ProbeReport {
public:
    explicit ProbeReport(QString tag) : m_tag(std::move(tag)) { }
    void log(const QString &line);
    const QStringList &lines() const { return m_lines; }
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
    QStringList m_lines;
};

// Writes the lines joined by "\n" as `fileName` in the report folder, whole or not at all; answers the path
// written, or none with the reason in `error`.
std::optional<QString> writeProbeReport(const QStringList &lines, const QString &fileName, QString *error = nullptr);
// The same into another folder (made when missing): a probe whose reports a test points elsewhere.
std::optional<QString> writeProbeReportIn(const QString &folder, const QStringList &lines, const QString &fileName,
                                          QString *error = nullptr);

// Writes the report and quits the application, whether the write worked or not. `quit` stands in for the
// application's own quit in tests.
std::optional<QString> quitAfterReport(const QStringList &lines, const QString &fileName,
                                       const std::function<void()> &quit = {});

enum class InputDelivery { sent, posted };

// A left click at a point in the window's own coordinates, sent to this app's window (never another program's).
void postClick(QQuickWindow *window, QPointF point, InputDelivery delivery = InputDelivery::sent);
// One half of a left click at a point in the window's own coordinates, sent at once: a probe that pauses
// between the press and the release.
void sendMouseButton(QQuickWindow *window, QPointF point, bool pressed);
// A key press and release with its text, delivered to this app's window; a key one of the window's enabled
// shortcuts stands for triggers that shortcut instead, as the keyboard would.
void pressKey(QQuickWindow *window, const QString &text, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace quorvel
