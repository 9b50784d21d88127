#pragma once

// One walk over the launched app: the executable started by `AppLaunch` with the control walk loaded into it
// (ControlWalk.cpp), a seed and a number of presses, and what the walk's report says at the end. The app's
// desktop programs (a browser, a file manager) are stand-ins that do nothing, so a press that opens one stays in
// the run; everything else the app does, it does for real against the caller's backend double.
#include "AppLaunch.h"
#include "EventWait.h"
#include "RowTableDouble.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <functional>

namespace quorvel::test {

struct ControlWalkResult
{
    bool finished = false;
    bool appAlive = false;
    int presses = 0;
    int controls = 0;
    int windows = 0;
    // Rounds of a cycle finished, and its steps whose item never showed.
    int rounds = 0;
    QStringList missing;
    // The lists walk: each list walked ("<window> <place>"), and those with faults, with their faults.
    QStringList listsWalked;
    QStringList listFaults;
    // With the checks on: each text, symbol or mark below its contrast in a window or popup the walk came to
    // ("<window>[/<popup>] <item> …: <ratio>"), and each window and popup measured.
    QStringList readFaults;
    QStringList readMeasured;
    QString readCost;
    // The report's "warning" lines: QML warnings about a null or deleted object.
    QStringList warnings;
    // Each time the user-interface thread stayed away from its event loop past the ceiling, with its stack: a call
    // that did not return, or a loop the app ran inside its own (a nested `QEventLoop::exec`) for that long.
    QStringList stalls;
    // The loops the app ran inside its own on the user-interface thread, however short.
    int nestedLoops = 0;
    // What a rest found drawing or working where nothing changes, and each rest's line.
    QStringList restFaults;
    QStringList rests;
    // At each rest, a row of a shown list that does not say what its record says, in words (WalkRows.h).
    QStringList rowFaults;
    // Each list whose rows a rest checked, by its place ("<window> <place>"), once.
    QStringList rowsChecked;
    // What AddressSanitizer or UndefinedBehaviorSanitizer wrote (each report's first lines).
    QStringList sanitizerReports;
    // The report's last lines and the app's output's last lines, for a failure to name what was pressed.
    QString tail;
    // Why the walk stopped short: the app ended under it (how, after which step) or its time ran out.
    QString cutShort;

    bool clean() const
    {
        return finished && appAlive && warnings.isEmpty() && stalls.isEmpty() && restFaults.isEmpty() && rowFaults.isEmpty()
            && sanitizerReports.isEmpty();
    }
    // Everything that made the walk not clean, for a failure message.
    QString faults() const
    {
        return ((cutShort.isEmpty() ? QStringList() : QStringList{cutShort}) + warnings + stalls + restFaults + rowFaults
                + sanitizerReports)
            .join(u'\n');
    }
};

struct ControlWalkPlan
{
    quint32 seed = 1;
    int presses = 300;
    // Or how long the walk goes on, when that comes first (0: no limit but the presses).
    int seconds = 0;
    // "press:<objectName>" / "hover:<objectName>" steps done first whenever their item is shown.
    QStringList script;
    bool onlyScript = false;
    int ceilingMs = 600000;
    // The script's steps one after another, round after round, instead of the first one shown.
    bool cycle = false;
    // The turns a step of the cycle waits for its item before it is passed over (0: the walk's own).
    int stepTurns = 0;
    // After each step of the cycle, every list shown that was not walked yet is walked by the keys.
    bool lists = false;
    // At every turn each window and popup whose look changed is measured for readability, and every list shown
    // not walked yet is walked by the keys, in a drawn walk too (WalkReadability.h, ListWalk.h).
    bool checks = false;
    // The longest the user-interface thread may stay away from its event loop. These defaults are the suite's: its
    // debug and sanitizer builds compile each view's QML as it first opens and run several times slower, and are
    // held to a ceiling that still finds a wait on another process. The optimised app a user runs is held to 100 ms
    // and 1 % of a core at rest (bench/ControlWalkBench).
    int stallCeilingMs = 1000;
    // Presses, drags, the wheel and keys also through the X server (XTEST), beside Qt's synthesised events.
    bool xInput = true;
    // Every press of an uncovered control through the X server, none as Qt's events.
    bool xOnly = false;
    // The X server a compositor takes its seat from (weston's X back end): the walk's pointer is moved there, so it
    // is the compositor's own (empty: the app's X server's).
    QString seatDisplay;
    // A rest after every so many presses (0: none): frames a second each window may draw, and percent of a core.
    int restEvery = 40;
    int restFrames = 4;
    double restProcessorPercent = 10.0;
    // Times a second one timer of the app's own clock may wake the user-interface thread at rest (WalkWakes.h).
    int restWakes = 2;
    // The same while a window shows live input or output (a recording encodes, its level draws): a meeting's
    // recording with its companion panel took 32 % of a core in the debug build, 12 % is the optimised app's.
    double restLiveProcessorPercent = 60.0;
    // The desktop's services present and stalling: every bus service the app calls answers after this long (or,
    // when empty, never; the keyring once it has handed over the stored sign-in), and speech-dispatcher stopped.
    bool stallingServices = false;
    std::optional<std::chrono::milliseconds> servicesAnswerAfter;
    // Called in the test's process with each line the walk reports, as it comes (a step's line: "<n> press …"),
    // so the test can change the backend between the walk's steps as another device does.
    std::function<void(const QString &line)> onReportLine;
    // The backend double the app runs against: at each rest the rows of its row tables, as they are then, are
    // what the rows of the lists shown are held to (WalkRows.h); `finishControlWalk` hands them to the walk as it
    // asks, so it waits for the walk from its start.
    const BackendDouble *server = nullptr;
};

// The rows the backend double's tables hold now, for the walk's "server rows wanted <n>": the answer's number, then
// each row's id and title columns by its id (the row check reads no other), and the rows another device changed
// since the app last read them.
inline void writeServerRows(const QString &path, const BackendDouble &backend, const QString &wanted)
{
    static const QRegularExpression checked(QStringLiteral("^(id|.+_id|title|name|display_name|label|text)$"));
    Json rows = Json::object();
    Json unread = Json::array();
    for (const RowTableDouble *table : RowTableDouble::tablesOn(backend)) {
        for (const std::string &id : table->unreadChanges)
            unread.push_back(QString::fromStdString(id).toLower().toStdString());
        for (const auto &[id, row] : table->rows) {
            Json columns = Json::object();
            for (const auto &[name, value] : row.items()) {
                if (!value.is_structured() && checked.match(QString::fromStdString(name)).hasMatch())
                    columns[name] = value;
            }
            rows[QString::fromStdString(id).toLower().toStdString()] = std::move(columns);
        }
    }
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(wanted.toUtf8() + '\n' + QByteArray::fromStdString(Json{{"rows", rows}, {"unread", unread}}.dump()));
    file.commit();
}

inline QString lastLines(const QString &text, int count)
{
    const QStringList lines = text.trimmed().split(u'\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
}

// Stages `launch` for the walk (call before `start`, after the account is staged). False when the stalling services
// asked for could not be started (the launch's problem says why).
inline bool prepareControlWalk(AppLaunch &launch, const ControlWalkPlan &plan)
{
    const QString stubs = launch.homeFile(QStringLiteral("walk-bin"));
    QDir().mkpath(stubs);
    for (const char *program : {"xdg-open", "gio", "kde-open", "gnome-open", "x-www-browser", "firefox", "chromium", "nautilus"}) {
        QFile stub(stubs + u'/' + QString::fromLatin1(program));
        stub.open(QIODevice::WriteOnly);
        stub.write("#!/bin/sh\nexit 0\n");
        stub.close();
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    launch.setEnvironment(QStringLiteral("PATH"), stubs + u':' + qEnvironmentVariable("PATH"));
    launch.setEnvironment(QStringLiteral("BROWSER"), stubs + QStringLiteral("/xdg-open"));
    // A sound server as on a desktop; speech goes where a user's does (libspeechd spawns speech-dispatcher in the
    // run's runtime folder, speaking into that server), and the launch ends it at its stop.
    if (!launch.giveSoundServer())
        return false;
    launch.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(TUVO_CONTROL_WALK_LIBRARY));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REPORT"), launch.homeFile(QStringLiteral("walk.txt")));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_SEED"), QString::number(plan.seed));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_PRESSES"), QString::number(plan.presses));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_SECONDS"), QString::number(plan.seconds));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_SCRIPT"), plan.script.join(u','));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_ONLY"), plan.onlyScript ? QStringLiteral("1") : QStringLiteral("0"));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_CYCLE"), plan.cycle ? QStringLiteral("1") : QStringLiteral("0"));
    if (plan.stepTurns > 0)
        launch.setEnvironment(QStringLiteral("TUVO_WALK_STEP_TURNS"), QString::number(plan.stepTurns));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_LISTS"), plan.lists ? QStringLiteral("1") : QStringLiteral("0"));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_CHECKS"), plan.checks ? QStringLiteral("1") : QStringLiteral("0"));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_STALL_MS"), QString::number(plan.stallCeilingMs));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_X_INPUT"), plan.xInput ? QStringLiteral("1") : QStringLiteral("0"));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_X_ONLY"), plan.xOnly ? QStringLiteral("1") : QStringLiteral("0"));
    if (!plan.seatDisplay.isEmpty())
        launch.setEnvironment(QStringLiteral("TUVO_WALK_SEAT_DISPLAY"), plan.seatDisplay);
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REST_EVERY"), QString::number(plan.restEvery));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REST_FRAMES"), QString::number(plan.restFrames));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REST_CPU"), QString::number(plan.restProcessorPercent));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REST_WAKES"), QString::number(plan.restWakes));
    launch.setEnvironment(QStringLiteral("TUVO_WALK_REST_LIVE_CPU"), QString::number(plan.restLiveProcessorPercent));
    if (plan.server)
        launch.setEnvironment(QStringLiteral("TUVO_WALK_SERVER_ROWS"), launch.homeFile(QStringLiteral("walk-server-rows.json")));
    // An address fault ends the run at once, and the walk sees the app gone; undefined behaviour is reported and the
    // app goes on. Both write their reports to files the walk reads at the end.
    const QString reports = launch.homeFile(QStringLiteral("sanitizer"));
    QDir().mkpath(reports);
    launch.setEnvironment(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1:verify_asan_link_order=0:log_path=")
                                                              + reports + QStringLiteral("/address"));
    launch.setEnvironment(QStringLiteral("UBSAN_OPTIONS"),
                          QStringLiteral("print_stacktrace=1:halt_on_error=0:log_path=") + reports + QStringLiteral("/undefined"));
    if (!plan.stallingServices)
        return true;
    const StallingDesktopServices::Mode mode = plan.servicesAnswerAfter ? StallingDesktopServices::Mode::answerAfter(*plan.servicesAnswerAfter)
                                                                        : StallingDesktopServices::Mode::never();
    return launch.stallDesktopServices(mode) && launch.stopSpeechDispatcher();
}

// The frames of the stalls' stacks in the app's own executable and libraries, named by their function (`addr2line`
// reads the symbol tables the dynamic ones lack): one run per file for every address of it, as a run reads the whole
// file's symbols first (seconds for a sanitizer build).
inline void nameFrames(QStringList &stalls)
{
    static const QRegularExpression frame(QStringLiteral("^  at (/[^( ]+)\\(\\+(0x[0-9a-f]+)\\)"));
    const auto ownFrame = [](const QRegularExpressionMatch &match) {
        return match.hasMatch() && !match.captured(1).contains(QStringLiteral("/lib/x86_64-linux-gnu/"));
    };
    QHash<QString, QStringList> addressesOf;
    for (const QString &stall : std::as_const(stalls)) {
        for (const QString &line : stall.split(u'\n')) {
            const QRegularExpressionMatch match = frame.match(line);
            if (ownFrame(match) && !addressesOf[match.captured(1)].contains(match.captured(2)))
                addressesOf[match.captured(1)].append(match.captured(2));
        }
    }
    QHash<QString, QString> names;
    for (auto file = addressesOf.cbegin(); file != addressesOf.cend(); ++file) {
        QProcess addr2line;
        addr2line.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), file.key()} + file.value());
        if (!addr2line.waitForFinished(120000)) {
            addr2line.kill();
            addr2line.waitForFinished();
            continue;
        }
        // Two lines an address: its function, then its source line.
        const QStringList said = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(u'\n');
        for (qsizetype index = 0; index < file.value().size() && 2 * index < said.size(); ++index) {
            const QString name = said.at(2 * index).trimmed();
            if (!name.isEmpty() && name != QStringLiteral("??"))
                names.insert(file.key() + u'+' + file.value().at(index), name.left(160));
        }
    }
    for (QString &stall : stalls) {
        QStringList lines = stall.split(u'\n');
        for (QString &line : lines) {
            const QRegularExpressionMatch match = frame.match(line);
            if (const QString name = ownFrame(match) ? names.value(match.captured(1) + u'+' + match.captured(2)) : QString(); !name.isEmpty())
                line = QStringLiteral("  at ") + name;
        }
        stall = lines.join(u'\n');
    }
}

// Waits for the started walk to end (or the app to), then reads what it reported.
inline ControlWalkResult finishControlWalk(AppLaunch &launch, const ControlWalkPlan &plan)
{
    const QString reportPath = launch.homeFile(QStringLiteral("walk.txt"));
    const auto report = [&] { return AppLaunch::contents(reportPath); };
    qsizetype linesSeen = 0;
    waitUntil(
        [&] {
            const QString text = report();
            const QStringList lines = text.split(u'\n');
            // The last line may still be being written.
            for (; linesSeen < lines.size() - 1; ++linesSeen) {
                const QString &line = lines.at(linesSeen);
                if (plan.server && line.startsWith(QStringLiteral("server rows wanted ")))
                    writeServerRows(launch.homeFile(QStringLiteral("walk-server-rows.json")), *plan.server, line.mid(19));
                if (plan.onReportLine)
                    plan.onReportLine(line);
            }
            return text.contains(QStringLiteral("\nwalk done ")) || launch.app().state() == QProcess::NotRunning;
        },
        plan.ceilingMs);
    ControlWalkResult result;
    result.appAlive = launch.app().state() != QProcess::NotRunning;
    const QStringList lines = report().split(u'\n');
    // The walk's last step before a stall, so a stall says what it followed.
    QString lastStep;
    static const QRegularExpression stepLine(QStringLiteral("^\\d+ \\S"));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("warning ")))
            result.warnings.append(line);
        if (stepLine.match(line).hasMatch())
            lastStep = line;
        if (line.startsWith(QStringLiteral("stall ")))
            result.stalls.append(line + (lastStep.isEmpty() ? QStringLiteral(", before the walk's first step")
                                                            : QStringLiteral(", after step ") + lastStep));
        // The stack under a stall's line.
        if (line.startsWith(QStringLiteral("  at ")) && !result.stalls.isEmpty() && result.stalls.constLast().count(u'\n') < 24)
            result.stalls.last().append(u'\n' + line);
        if (line.startsWith(QStringLiteral("nested loop ")))
            ++result.nestedLoops;
        if (line.startsWith(QStringLiteral("row fault ")) && !result.rowFaults.contains(line.mid(10)))
            result.rowFaults.append(line.mid(10));
        if (line.startsWith(QStringLiteral("rows checked: "))) {
            for (const QString &list : line.mid(14).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                const QString place = list.section(QStringLiteral(" ("), 0, 0);
                if (!result.rowsChecked.contains(place))
                    result.rowsChecked.append(place);
            }
        }
        if (line.startsWith(QStringLiteral("rest fault ")))
            result.restFaults.append(line.mid(11));
        else if (line.startsWith(QStringLiteral("rest ")))
            result.rests.append(line);
        if (line.startsWith(QStringLiteral("round ")))
            result.rounds = line.section(u' ', 1, 1).toInt();
        // "missing <step> — <why>"
        if (line.startsWith(QStringLiteral("missing "))) {
            const QString step = line.mid(8).section(QStringLiteral(" — "), 0, 0);
            if (!result.missing.contains(step))
                result.missing.append(step);
        }
        if (line.startsWith(QStringLiteral("list walk ")))
            result.listsWalked.append(line.mid(10).section(QStringLiteral(" rows "), 0, 0));
        if (line.startsWith(QStringLiteral("list fault ")))
            result.listFaults.append(line.mid(11));
        if (line.startsWith(QStringLiteral("read fault ")))
            result.readFaults.append(line.mid(11));
        if (line.startsWith(QStringLiteral("read measured: ")))
            result.readMeasured = line.mid(15).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        if (line.startsWith(QStringLiteral("read cost: ")))
            result.readCost = line.mid(11);
        if (line.startsWith(QStringLiteral("walk done "))) {
            const QStringList parts = line.split(u' ');
            result.finished = true;
            result.presses = parts.value(3).toInt();
            result.controls = parts.value(5).toInt();
            result.windows = parts.value(7).toInt();
        }
    }
    if (!result.finished)
        result.presses = lastStep.section(u' ', 0, 0).toInt();
    if (!result.appAlive) {
        const bool crashed = launch.app().exitStatus() == QProcess::CrashExit;
        result.cutShort = QStringLiteral("the app ended during the walk (%1), after step %2")
                              .arg(crashed ? QStringLiteral("it crashed") : QStringLiteral("exit code %1").arg(launch.app().exitCode()),
                                   lastStep.isEmpty() ? QStringLiteral("none") : lastStep);
    } else if (!result.finished) {
        result.cutShort = QStringLiteral("the walk did not end within %1 s, after step %2")
                              .arg(plan.ceilingMs / 1000)
                              .arg(lastStep.isEmpty() ? QStringLiteral("none") : lastStep);
    }
    const QDir reports(launch.homeFile(QStringLiteral("sanitizer")));
    for (const QString &name : reports.entryList(QDir::Files)) {
        const QString text = AppLaunch::contents(reports.filePath(name)).trimmed();
        if (!text.isEmpty())
            result.sanitizerReports.append(name + QStringLiteral(":\n") + text.split(u'\n').mid(0, 16).join(u'\n'));
    }
    // The report's second line says what the walk watches and whether the X server takes its input.
    const QString watches = lines.value(1);
    result.tail = QStringLiteral("walk report:\n") + watches + QStringLiteral("\n...\n") + lastLines(report(), 12) + QStringLiteral("\napp output:\n")
        + lastLines(launch.output(), 40);
    nameFrames(result.stalls);
    return result;
}

} // namespace quorvel::test
