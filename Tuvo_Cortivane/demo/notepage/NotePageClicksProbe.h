#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace quorvel {

class ChatDetailViewModel;
class Clock;

// Puts one open note page through the state changes its controls cause (tabs in rounds, Ask open, the player bar,
// playing, the title's focus), writing each step's line before it acts, so the report's last line names the step
// that was running when a run ended. "--probe-note-page-clicks --open-entry <id>"; never quits.
namespace NotePageClicksProbe {

struct Settings
{
    bool animated = true;
    bool skipTabs = false;
    bool reverse = false;
    int rounds = 2;

    // PROBE_ANIM, PROBE_SKIP_TABS, PROBE_ORDER and PROBE_ROUNDS, each compared as a whole text.
    static Settings read(const std::function<std::optional<QString>(const char *name)> &variable);
};

std::optional<QUuid> openEntryLaunchId(const QStringList &arguments);
// ["Summary", "Tasks"]
QString listText(const QStringList &names);
// The wall-clock seconds modulo 1000 with three decimals, the text, a line end.
QByteArray reportLine(const QDateTime &now, const QString &text);

struct Services
{
    // The note's page while it is on screen.
    std::function<ChatDetailViewModel *()> page;
    // The visible title editor of a window, if any.
    std::function<QQuickItem *()> titleEditor;
    std::function<void(const QString &)> log;
    Settings settings;
    Clock *clock = nullptr;
};

QCoro::Task<> run(QUuid noteId, Services services);

} // namespace NotePageClicksProbe

void runNotePageClicksProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
