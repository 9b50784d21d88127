// Loaded into the launched app (LD_PRELOAD) by `ControlWalkRun`: once the app's event loop runs, it presses the
// controls of every window the app shows, found by walking each window's item tree, in an order drawn from a seed,
// as a user's clicks and keys arrive (through the window system's queue). What it pressed is written line by line
// to the report file as it goes, so the last line before a crash names the press that ended the app.
//
// The environment tells it what to do:
//   TUVO_WALK_REPORT   the report file (required; nothing happens without it)
//   TUVO_WALK_SEED     the seed of the order (default 1)
//   TUVO_WALK_PRESSES  how many presses before it stops and reports "walk done" (default 300)
//   TUVO_WALK_SECONDS  or how long it walks, when that comes first
//   TUVO_WALK_SCRIPT   a comma-separated list of "press:<objectName>" and "hover:<objectName>": at each turn the
//                      first one whose item is shown is done instead of a drawn press, so a run can go through a
//                      flow the way a user does (every beat's Next) and still press the rest meanwhile
//   TUVO_WALK_ONLY     "1": only the script's steps are done, nothing drawn
//   TUVO_WALK_CYCLE    "1": the script's steps are done one after another, round after round (a step whose item
//                      does not show within a few turns is passed over and reported); besides press and hover a
//                      step may be "close:<window>", by the window's objectName, or "key:<keys>" ("key:Ctrl+K"),
//                      pressed in the window that has the keyboard, or "type:<objectName>:<words>", a click in
//                      that field and the words typed there, or "every:<prefix>", a press of each item shown
//                      whose objectName starts so (the pages of a sidebar, found in the app's own windows); a step
//                      followed by "!<objectName>" (one or more) waits while an item of that name is shown
//                      ("press:firstRunWizardFinish!islandBeatStep")
//   TUVO_WALK_STEP_TURNS  the turns a cycle's step waits for its item before it is passed over (default 20)
//   TUVO_WALK_LISTS    "1": after each step of the cycle, every list shown in every window that was not walked yet
//                      is walked by the keys (ListWalk.h); each is reported as "list ok <window> <place>" or
//                      "list fault <window> <place>: <faults>"
//   TUVO_WALK_STALL_MS  the longest the user-interface thread may stay away from its event loop (default 100): a
//                      longer stay is reported as "stall <ms> ms" with the stack of the call it was in (WalkWatchdog)
//   TUVO_WALK_X_INPUT  "1": about half the presses, and the drags, the wheel and the keys between them, go through
//                      the X server (XTEST) as a user's do, beside Qt's own synthesised events (WalkXInput)
//   TUVO_WALK_X_ONLY   "1" (with TUVO_WALK_X_INPUT): every press of a control nothing of the app covers goes through
//                      the X server, none as Qt's events (a desktop's pointer is the only hand a user has there)
//   TUVO_WALK_SEAT_DISPLAY  the X server a compositor takes its seat from (weston's X back end): the pointer moved
//                      and pressed there, the compositor's own, instead of XTEST's on the app's server (WalkXInput)
//   TUVO_WALK_REST_EVERY  after this many presses the walk rests (default 40, 0: never): with no input for two
//                      seconds, then one second counted, each window may draw TUVO_WALK_REST_FRAMES frames a second
//                      (default 4) and the app use TUVO_WALK_REST_CPU percent of a core (default 1); more is reported
//                      as "rest fault <what>" (WalkRest); an animation that ends by itself is let end first, a
//                      window that drew more is counted again once it drew nothing for half a second (a change the
//                      app made by itself after the settle, such as a dictation's error put away, is no fault; a
//                      window that still draws is); a window showing live input or output (the app's LiveDisplay
//                      marker) may draw the marker's ceiling and the app use TUVO_WALK_REST_LIVE_CPU percent
//                      (default 12) meanwhile; after each rest every row of every list shown is checked against
//                      its record, each fault reported as "row fault <words>", and the lists checked as "rows
//                      checked: <place> (<rows>), …" (WalkRows.h)
//   TUVO_WALK_SERVER_ROWS  a file the test's process writes the backend's rows to when the walk reports "server rows
//                      wanted <n>" (their number first): each rest's rows are then held to what the server holds
//   A loop the app runs inside its own on the user-interface thread is reported as "nested loop <ms> ms", and one
//                      over TUVO_WALK_STALL_MS as a stall (WalkWatchdog)
//   TUVO_WALK_CHECKS   "1": at every turn each window shown and each popup open in one is measured when its look
//                      changed (WalkReadability.h), each fault reported as "read fault <window>[/<popup>] <what>",
//                      and every list shown that was not walked yet is walked by the keys, as TUVO_WALK_LISTS does,
//                      in a drawn walk too; a control with a tooltip is hovered until it shows before it is pressed
//   An item is named by its objectName, or by its text in double quotes, or by both (firstRunWizardFinish"Later").
// A dialog of the app's that Qt Quick does not draw (Qt's own file dialog, where no desktop chooser answers) holds its
// window while it shows: the next turn closes it by Escape, as a user does, reported as "<n> escape dialog "<title>"".
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include "ListWalk.h"
#include "WalkItems.h"
#include "WalkReadability.h"
#include "WalkRows.h"
#include "WalkFrameCauses.h"
#include "WalkRest.h"
#include "WalkWatchdog.h"
#include "WalkXInput.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

using walk::isField;
using walk::itemPath;
using walk::itemText;
using walk::takesAClick;
using walk::windowName;

// Presses that would leave the app, or the account, rather than use it.
const QRegularExpression &leavesTheApp()
{
    static const QRegularExpression pattern(QStringLiteral("^(Quit.*|Sign Out.*|Log Out.*|Delete Account.*|Delete My Account.*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

struct Control
{
    QPointer<QQuickWindow> window;
    QPointer<QQuickItem> item;
    QString key;
};

class ControlWalk final : public QObject
{
public:
    ControlWalk(QString reportPath, quint32 seed, int presses)
        : m_report(std::move(reportPath))
        , m_random(seed)
        , m_pressesLeft(presses)
    {
        const QStringList script = qEnvironmentVariable("TUVO_WALK_SCRIPT").split(u',', Qt::SkipEmptyParts);
        for (const QString &step : script)
            m_script.append(step.trimmed());
        m_onlyScript = qEnvironmentVariable("TUVO_WALK_ONLY") == QStringLiteral("1");
        m_cycle = qEnvironmentVariable("TUVO_WALK_CYCLE") == QStringLiteral("1") && !m_script.isEmpty();
        if (qEnvironmentVariableIntValue("TUVO_WALK_STEP_TURNS") > 0)
            m_stepTurns = qEnvironmentVariableIntValue("TUVO_WALK_STEP_TURNS");
        m_lists = qEnvironmentVariable("TUVO_WALK_LISTS") == QStringLiteral("1");
        if (qEnvironmentVariable("TUVO_WALK_CHECKS") == QStringLiteral("1")) {
            m_checks = std::make_unique<walk::WalkReadability>();
            m_lists = true;
        }
        if (qEnvironmentVariableIsSet("TUVO_WALK_SECONDS"))
            m_secondsLimit = qEnvironmentVariableIntValue("TUVO_WALK_SECONDS");
        m_walking.start();
        m_report.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        write(QStringLiteral("walk start seed %1 presses %2").arg(seed).arg(presses));
        const int stallCeiling = qEnvironmentVariableIsSet("TUVO_WALK_STALL_MS") ? qEnvironmentVariableIntValue("TUVO_WALK_STALL_MS") : 100;
        m_watchdog = std::make_unique<walk::WalkWatchdog>(m_report.fileName(), stallCeiling);
        if (qEnvironmentVariable("TUVO_WALK_X_INPUT") == QStringLiteral("1"))
            m_x = walk::WalkXInput::open();
        write(QStringLiteral("walk watches stalls over %1 ms; input through the X server: %2")
                  .arg(stallCeiling)
                  .arg(m_x ? QStringLiteral("yes") : QStringLiteral("no")));
        m_restEvery = qEnvironmentVariableIsSet("TUVO_WALK_REST_EVERY") ? qEnvironmentVariableIntValue("TUVO_WALK_REST_EVERY") : 40;
        const int restFrames = qEnvironmentVariableIsSet("TUVO_WALK_REST_FRAMES") ? qEnvironmentVariableIntValue("TUVO_WALK_REST_FRAMES") : 4;
        bool cpuOk = false;
        double restCpu = qEnvironmentVariable("TUVO_WALK_REST_CPU").toDouble(&cpuOk);
        if (!cpuOk)
            restCpu = 1.0;
        const int restWakes = qEnvironmentVariableIsSet("TUVO_WALK_REST_WAKES") ? qEnvironmentVariableIntValue("TUVO_WALK_REST_WAKES") : 1000;
        // While a recording's level shows, its encoding and the level's frames cost some of a core.
        double liveCpu = qEnvironmentVariable("TUVO_WALK_REST_LIVE_CPU").toDouble(&cpuOk);
        if (!cpuOk)
            liveCpu = 12.0;
        // A sanitized app spends its share of a core in the sanitizer's own work at rest, which is no cost a user
        // pays: its walk judges memory and frames, and the suite's build and the bench judge the processor.
        if (dlsym(RTLD_DEFAULT, "__asan_init")) {
            restCpu = liveCpu = std::numeric_limits<double>::infinity();
            write(QStringLiteral("walk leaves the processor at rest unjudged: the app is built with sanitizers"));
        }
        m_rest = std::make_unique<walk::WalkRest>(restFrames, restCpu, liveCpu, restWakes);
        // Its own turns are not the app's wakes (WalkWakes leaves out what the walk names).
        m_tick.setObjectName(QStringLiteral("walkTurn"));
        m_tick.setSingleShot(true);
        connect(&m_tick, &QTimer::timeout, this, &ControlWalk::turn);
        // The app builds its windows on its first turns.
        m_tick.start(firstTurn);
    }

private:
    // Between presses the app gets a few frames' time, so a press lands while the last one's transitions run,
    // as a quick user's does.
    static constexpr int firstTurn = 1500;
    static constexpr int betweenPresses = 120;
    static constexpr int listsAfterStep = 900;
    // Past the app's tooltip delay and the tooltip's fade.
    static constexpr int tooltipShows = 900;
    // A rest: no input for this long, then this long counted.
    static constexpr int restSettles = 2000;
    static constexpr int restCounted = 1000;
    static constexpr int restPrimed = 250;
    static constexpr int restSettlesAtMost = 15000;
    // How long a window that drew over the ceiling must draw nothing before it gets its second look.
    static constexpr int restQuiet = 500;
    // How often the walk looks for the server's rows it asked the test's process for, and for how long.
    static constexpr int serverRowsLook = 20;
    static constexpr int serverRowsAtMost = 10000;

    void write(const QString &line)
    {
        m_report.write(line.toUtf8() + '\n');
    }

    QList<QQuickWindow *> shownWindows() const
    {
        QList<QQuickWindow *> windows;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (quick && quick->isVisible() && quick->width() > 1 && quick->height() > 1)
                windows.append(quick);
        }
        return windows;
    }

    // Every shown, enabled item of `window` that takes a click, within the window; items inside one that
    // takes a click are its parts and left out.
    QList<Control> controlsOf(QQuickWindow *window) const
    {
        QList<Control> found;
        const QRectF bounds(QPointF(), window->size());
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0.01)
                return;
            const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (item->width() >= 4 && item->height() >= 4 && bounds.contains(scene.center()) && takesAClick(item)) {
                const QString text = itemText(item);
                const bool leaves = leavesTheApp().match(text).hasMatch() || leavesTheApp().match(item->objectName()).hasMatch();
                if (!leaves)
                    found.append(Control{window, item, windowName(window) + u' ' + itemPath(item) + QStringLiteral(" \"") + text + u'"'});
                if (item->inherits("QQuickAbstractButton") || isField(item))
                    return;
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(window->contentItem());
        return found;
    }

    // The first shown, enabled item of that name in the visual tree under `item`.
    static QQuickItem *shownItemNamed(QQuickItem *item, const QString &name)
    {
        if (!item->isVisible() || !item->isEnabled())
            return nullptr;
        // A name in double quotes is the item's text ("Tuvo Cortivane", a menu bar's menu); an objectName followed by
        // one is that item while it reads so (cardPrimary"Next": not the same button while it reads "Continue").
        const qsizetype quote = name.indexOf(u'"');
        const bool named = (quote == 0 || item->objectName() == (quote < 0 ? name : name.left(quote)))
            && (quote < 0 || itemText(item) == name.mid(quote + 1, name.size() - quote - 2));
        if (named && item->width() > 0 && item->height() > 0)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = shownItemNamed(child, name))
                return found;
        }
        return nullptr;
    }

    // "<step>!<objectName>…": the step waits while any item so named is shown.
    static QStringList guardsOf(const QString &step)
    {
        QStringList unless = step.mid(std::max<qsizetype>(0, step.lastIndexOf(u'"'))).split(u'!');
        unless.removeFirst();
        return unless;
    }

    // The window showing the first of `unless` that is shown, and its name.
    static std::optional<std::pair<QString, QQuickWindow *>> heldBy(const QList<QQuickWindow *> &windows, const QStringList &unless)
    {
        for (const QString &other : unless) {
            for (QQuickWindow *window : windows) {
                if (shownItemNamed(window->contentItem(), other))
                    return std::pair{other, window};
            }
        }
        return std::nullopt;
    }

    std::optional<Control> scripted(const QList<QQuickWindow *> &windows, const QStringList &steps, QString *verb) const
    {
        for (const QString &guarded : steps) {
            const QStringList unless = guardsOf(guarded);
            const QString step = unless.isEmpty() ? guarded : guarded.left(guarded.size() - unless.join(u'!').size() - 1);
            if (heldBy(windows, unless))
                continue;
            const QString action = step.section(u':', 0, 0);
            const QString name = step.section(u':', 1);
            for (QQuickWindow *window : windows) {
                if (QQuickItem *item = shownItemNamed(window->contentItem(), name)) {
                    *verb = action;
                    return Control{window, item, windowName(window) + u' ' + itemPath(item) + QStringLiteral(" \"") + itemText(item) + u'"'};
                }
            }
        }
        return std::nullopt;
    }

    // The walk's own reading of the windows, which the watchdog does not hold against the app.
    struct WalkBusy
    {
        explicit WalkBusy(walk::WalkWatchdog &watchdog)
            : watchdog(watchdog)
        {
            watchdog.setWalkBusy(true);
        }
        ~WalkBusy() { watchdog.setWalkBusy(false); }
        walk::WalkWatchdog &watchdog;
    };

    // A rest is due every so many presses; true while one goes on (the turn is spent on it).
    bool resting()
    {
        if (m_restPhase == Rest::settling) {
            const QList<QQuickWindow *> windows = shownWindows();
            // What ends by itself is let end first, for a while.
            if (walk::WalkRest::settling(windows) && m_restSettled.elapsed() < restSettlesAtMost) {
                m_tick.start(restSettles / 4);
                return true;
            }
            // The walk's first read of what the windows show (the items' looks and their own types' values) lays
            // out what was not laid out yet, and a window then draws a frame of the walk's own making: a count is
            // begun once and thrown away, and the rest is counted from after its frame.
            m_rest->begin(windows);
            m_restPhase = Rest::primed;
            m_tick.start(restPrimed);
            return true;
        }
        if (m_restPhase == Rest::primed) {
            m_rest->discard();
            m_restPhase = Rest::counting;
            m_rest->begin(shownWindows());
            m_tick.start(restCounted);
            return true;
        }
        if (m_restPhase == Rest::quieting) {
            // Until the windows that drew went quiet for a while (a transition ended), then counted once more.
            if (!m_rest->quietFor(restQuiet) && m_restSettled.elapsed() < restSettlesAtMost) {
                m_tick.start(restQuiet / 4);
                return true;
            }
            m_restPhase = Rest::counting;
            m_rest->begin(shownWindows());
            m_tick.start(restCounted);
            return true;
        }
        if (m_restPhase == Rest::counting) {
            QStringList faults;
            write(m_rest->end(&faults));
            if (m_rest->secondLookDue()) {
                m_restPhase = Rest::quieting;
                m_restSettled.start();
                m_rest->begin(shownWindows());
                m_tick.start(restQuiet / 4);
                return true;
            }
            for (const QString &fault : std::as_const(faults))
                write(QStringLiteral("rest fault ") + fault);
            // The rows are held to what the server holds now: the test's process is asked for its rows.
            if (!m_serverRowsPath.isEmpty()) {
                write(QStringLiteral("server rows wanted %1").arg(++m_serverRowsAsked));
                m_report.flush();
                m_restPhase = Rest::askingServer;
                m_restSettled.start();
                m_tick.start(serverRowsLook);
                return true;
            }
            checkRows(shownWindows(), nullptr);
            m_restPhase = Rest::none;
            m_pressedAtRest = m_pressed;
            return false;
        }
        if (m_restPhase == Rest::askingServer) {
            const std::optional<walk::ServerRows> rows = serverRows();
            if (!rows && m_restSettled.elapsed() < serverRowsAtMost) {
                m_tick.start(serverRowsLook);
                return true;
            }
            if (!rows)
                write(QStringLiteral("row fault the server's rows were not given within %1 ms").arg(serverRowsAtMost));
            checkRows(shownWindows(), rows ? &*rows : nullptr);
            m_restPhase = Rest::none;
            m_pressedAtRest = m_pressed;
            return false;
        }
        if (m_restEvery > 0 && m_pressed - m_pressedAtRest >= m_restEvery) {
            m_restPhase = Rest::settling;
            m_restSettled.start();
            m_tick.start(restSettles);
            return true;
        }
        return false;
    }

    // The server's rows the test's process wrote in answer to the last "server rows wanted", once they are there.
    std::optional<walk::ServerRows> serverRows()
    {
        const WalkBusy busy(*m_watchdog);
        QFile file(m_serverRowsPath);
        if (!file.open(QIODevice::ReadOnly) || file.readLine().trimmed().toInt() != m_serverRowsAsked)
            return std::nullopt;
        const QJsonObject said = QJsonDocument::fromJson(file.readAll()).object();
        walk::ServerRows held;
        const QJsonObject rows = said.value(QStringLiteral("rows")).toObject();
        for (auto row = rows.begin(); row != rows.end(); ++row)
            held.rows.insert(row.key(), row.value().toObject().toVariantMap());
        for (const QJsonValue id : said.value(QStringLiteral("unread")).toArray())
            held.unread.insert(id.toString());
        return held;
    }

    // At rest every row of every shown list must say what its record says (WalkRows.h), and what the server holds.
    void checkRows(const QList<QQuickWindow *> &windows, const walk::ServerRows *server)
    {
        const WalkBusy busy(*m_watchdog);
        QStringList checked;
        for (QQuickWindow *window : windows) {
            for (const QString &fault : walk::rowFaults(window, &checked, server))
                write(QStringLiteral("row fault ") + fault);
        }
        write(QStringLiteral("rows checked: ") + checked.join(QStringLiteral(", ")));
    }

    void turn()
    {
        if ((m_pressesLeft <= 0 && !m_listsDue) || (m_secondsLimit > 0 && m_walking.elapsed() >= m_secondsLimit * qint64(1000))) {
            if (m_checks) {
                write(QStringLiteral("read measured: ") + m_checks->measured().join(QStringLiteral(", ")));
                write(QStringLiteral("read cost: %1 pictures in %2 ms").arg(m_checks->pictures()).arg(m_checks->milliseconds()));
                write(QStringLiteral("read unsettled at the end: ") + m_checks->unsettled().join(QStringLiteral(", ")));
            }
            write(QStringLiteral("walk done presses %1 controls %2 windows %3").arg(m_pressed).arg(m_seenControls.size()).arg(m_seenWindows.size()));
            m_report.flush();
            m_watchdog.reset();
            return;
        }
        if (resting())
            return;
        if (closeOwnDialog()) {
            m_tick.start(betweenPresses);
            return;
        }
        std::optional<WalkBusy> busy(std::in_place, *m_watchdog);
        QList<QQuickWindow *> windows = shownWindows();
        for (QQuickWindow *window : windows)
            m_seenWindows.insert(windowName(window));
        if (m_checks) {
            for (const QString &fault : m_checks->look(windows))
                write(QStringLiteral("read fault ") + fault);
            // Every list the walk has come to is walked by the keys where it stands; the turn is spent on it.
            if (!m_cycle) {
                busy.reset();
                if (walkLists(windows)) {
                    m_tick.start(betweenPresses);
                    return;
                }
                busy.emplace(*m_watchdog);
            }
            // The app went on while its looks settled: a window may have gone.
            windows = shownWindows();
        }
        if (m_cycle) {
            busy.reset();
            if (m_listsDue) {
                m_listsDue = false;
                walkLists(windows);
            } else {
                cycleTurn(windows);
            }
            // What a step opened gets the time to come in before its lists are walked.
            m_tick.start(m_listsDue ? listsAfterStep : betweenPresses);
            return;
        }
        QString verb = QStringLiteral("press");
        std::optional<Control> chosen = scripted(windows, m_script, &verb);
        if (!chosen && !m_onlyScript)
            chosen = drawn(windows, &verb);
        busy.reset();
        int next = betweenPresses;
        // A tooltip is read before its control is pressed: the pointer rests on the control until it shows.
        if (m_checks && chosen && chosen->item && verb == QStringLiteral("press") && hasToolTip(chosen->item)
            && !m_hovered.contains(chosen->key)) {
            m_hovered.insert(chosen->key);
            verb = QStringLiteral("hover");
            next = tooltipShows;
        }
        if (chosen && chosen->item && chosen->window) {
            act(*chosen, verb);
            --m_pressesLeft;
        } else if (++m_idleTurns % 50 == 1) {
            QStringList shown;
            for (QQuickWindow *window : windows)
                shown.append(windowName(window));
            write(QStringLiteral("waiting; windows shown: ") + shown.join(QStringLiteral(", ")));
        }
        m_tick.start(next);
    }

    // Whether the control shows a tooltip of its own under the pointer (its attached ToolTip has a text).
    static bool hasToolTip(const QQuickItem *item)
    {
        for (const QObject *child : item->children()) {
            if (child->inherits("QQuickToolTipAttached") && !child->property("text").toString().isEmpty())
                return true;
        }
        return false;
    }

    // A press of each shown item whose objectName starts with `prefix`, once each, in the order of the windows' trees.
    static QStringList everyPrefixed(const QList<QQuickWindow *> &windows, const QString &prefix)
    {
        QStringList presses;
        for (QQuickWindow *window : windows) {
            for (const QQuickItem *item : walk::visualItems(window->contentItem())) {
                const QString press = QStringLiteral("press:") + item->objectName();
                if (item->objectName().startsWith(prefix) && walk::shown(item) && !presses.contains(press))
                    presses.append(press);
            }
        }
        return presses;
    }

    // The next step of the cycle, tried again for a few turns while its item or window is not shown yet.
    void cycleTurn(const QList<QQuickWindow *> &windows)
    {
        QString step = m_script.at(m_step % m_script.size());
        // "every:<prefix>": a press of each item shown whose objectName starts so (every row of a sidebar), as the
        // windows hold them when the step is first reached.
        if (step.startsWith(QStringLiteral("every:"))) {
            const QStringList presses = everyPrefixed(windows, step.mid(6));
            if (presses.isEmpty() && ++m_waitedForStep <= 20) {
                m_tick.start(betweenPresses);
                return;
            }
            const qsizetype at = m_step % m_script.size();
            m_script.remove(at);
            // None shown: the prefix stays a step of its own, reported as never shown.
            const QStringList steps = presses.isEmpty() ? QStringList{QStringLiteral("press:") + step.mid(6)} : presses;
            for (qsizetype i = 0; i < steps.size(); ++i)
                m_script.insert(at + i, steps.at(i));
            m_waitedForStep = 0;
            step = m_script.at(m_step % m_script.size());
        }
        const QString action = step.section(u':', 0, 0);
        const QString name = step.section(u':', 1, 1);
        QQuickWindow *window = nullptr;
        for (QQuickWindow *shown : windows) {
            if (windowName(shown) == name)
                window = shown;
        }
        bool done = false;
        if (action == QStringLiteral("key")) {
            QQuickWindow *focused = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
            if (!focused && !windows.isEmpty())
                focused = windows.constFirst();
            const QKeyCombination keys = QKeySequence::fromString(name)[0];
            if (focused) {
                ++m_pressed;
                --m_pressesLeft;
                write(QStringLiteral("%1 %2 in %3").arg(m_pressed).arg(step, windowName(focused)));
                QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
                done = true;
            }
        } else if (action == QStringLiteral("close")) {
            if (window) {
                ++m_pressed;
                --m_pressesLeft;
                write(QStringLiteral("%1 %2").arg(m_pressed).arg(step));
                window->close();
                done = true;
            }
        } else if (action == QStringLiteral("type")) {
            QString verb;
            const std::optional<Control> field = scripted(windows, {QStringLiteral("press:") + name}, &verb);
            if (field && field->item && field->window) {
                ++m_pressed;
                --m_pressesLeft;
                write(QStringLiteral("%1 %2").arg(m_pressed).arg(step));
                const QPoint at = field->item->mapToScene(QPointF(field->item->width() / 2, field->item->height() / 2)).toPoint();
                QTest::mouseClick(field->window, Qt::LeftButton, Qt::NoModifier, at);
                for (const QChar letter : step.section(u':', 2))
                    QTest::keyClick(field->window, letter.toLatin1());
                done = true;
            }
        } else {
            QString verb;
            const std::optional<Control> control = scripted(windows, {step}, &verb);
            // Pressing only through the server, a step waits until the server shows its window there: a card still
            // being mapped anew lets the press through to whatever lies beneath.
            if (control && control->item && control->window && (!m_xOnly || !m_x || serverShows(*control))) {
                act(*control, verb);
                --m_pressesLeft;
                done = true;
            }
        }
        if (done || ++m_waitedForStep > m_stepTurns) {
            // What the last step opened is walked also when this step's item did not show.
            m_listsDue = m_lists;
            if (!done)
                write(QStringLiteral("missing ") + step + QStringLiteral(" — ") + whyNotPressed(windows, step));
            m_waitedForStep = 0;
            if (++m_step % m_script.size() == 0)
                write(QStringLiteral("round %1").arg(m_step / m_script.size()));
        }
    }

    // Every list of every shown window not walked yet, each walked once in the run; its window comes to the front
    // first, as it is when a user uses its keys.
    // A dialog of the app's that Qt Quick does not draw (Qt's own file dialog, where no desktop chooser answers): it
    // holds the window it belongs to while it shows.
    static QWindow *ownDialog()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!qobject_cast<QQuickWindow *>(window) && window->isVisible() && window->type() == Qt::Dialog)
                return window;
        }
        return nullptr;
    }

    // Closes such a dialog the way a user does, by Escape (through the server when it has the keyboard); one that
    // Escape leaves open (a completer's list took the key) is closed as its title bar's button does.
    bool closeOwnDialog()
    {
        QWindow *dialog = ownDialog();
        if (!dialog) {
            m_dialogEscapes = 0;
            return false;
        }
        ++m_pressed;
        --m_pressesLeft;
        const bool throughX = m_x && dialog->isActive() && m_random.bounded(2) == 0;
        const bool closed = ++m_dialogEscapes > 3;
        write(QStringLiteral("%1 %2 dialog \"%3\"%4")
                  .arg(m_pressed)
                  .arg(closed ? QStringLiteral("close") : QStringLiteral("escape"), dialog->title(),
                       throughX && !closed ? QStringLiteral(" (X)") : QString()));
        m_report.flush();
        if (closed)
            dialog->close();
        else if (throughX)
            m_x->key(0xff1b); // Escape
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    }

    bool walkLists(const QList<QQuickWindow *> &windows)
    {
        bool walked = false;
        // The keys go to the dialog while it shows; the lists wait until it is closed.
        if (ownDialog())
            return walked;
        // A key may close a window the app then deletes.
        const QList<QPointer<QQuickWindow>> kept(windows.begin(), windows.end());
        for (const QPointer<QQuickWindow> &window : kept) {
            if (!window || !window->isVisible())
                continue;
            QList<walk::FoundList> lists = walk::listsIn(window);
            // While a popup is open the keys are in it: a list under it waits until it closes.
            QList<QQuickItem *> popups = walk::WalkReadability::openPopups(window);
            popups.removeIf([](const QQuickItem *popup) { return popup->parent() && popup->parent()->inherits("QQuickToolTip"); });
            for (walk::FoundList &list : lists) {
                // A list another list's Return closed (a picker's choice) is walked when it shows again.
                if (m_walkedLists.contains(list.place) || !window || !window->isVisible() || !list.list || !walk::shown(list.list))
                    continue;
                const QQuickItem *inside = list.list;
                if (!popups.isEmpty() && std::none_of(popups.begin(), popups.end(), [inside](const QQuickItem *popup) {
                        return popup->isAncestorOf(inside);
                    }))
                    continue;
                m_walkedLists.insert(list.place);
                walked = true;
                window->requestActivate();
                QElapsedTimer waited;
                waited.start();
                while (window && !window->isActive() && waited.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (!window)
                    break;
                const int rows = list.rows.isEmpty() && list.list ? list.list->property("count").toInt() : int(list.rows.size());
                write(QStringLiteral("list walk %1 rows %2").arg(list.place).arg(rows));
                m_report.flush();
                const QStringList faults = walk::walkList(window, list, m_checks != nullptr);
                // A dialog that opened meanwhile (a chooser asked before) took the keys: walked again once it is closed.
                if (ownDialog()) {
                    m_walkedLists.remove(list.place);
                    write(QStringLiteral("list walk %1 waits: a dialog opened").arg(list.place));
                    return walked;
                }
                write(faults.isEmpty() ? QStringLiteral("list ok %1").arg(list.place)
                                       : QStringLiteral("list fault %1: %2").arg(list.place, faults.join(QStringLiteral("; "))));
            }
        }
        return walked;
    }

    // A control drawn by the seed, those not pressed yet first; now and then Escape instead (back, close), or a
    // floating window closed while it may still be moving in.
    std::optional<Control> drawn(const QList<QQuickWindow *> &windows, QString *verb)
    {
        QList<Control> all;
        for (QQuickWindow *window : windows)
            all.append(controlsOf(window));
        if (all.isEmpty())
            return std::nullopt;
        const int roll = int(m_random.bounded(100));
        if (roll < 8) {
            *verb = QStringLiteral("escape");
            return all.at(int(m_random.bounded(qsizetype(all.size()))));
        }
        // The wheel over, and a drag from, a control anywhere: through the X server, as a hand does.
        if (m_x && roll < 12) {
            *verb = QStringLiteral("wheel");
            return all.at(int(m_random.bounded(qsizetype(all.size()))));
        }
        if (m_x && roll < 15) {
            *verb = QStringLiteral("drag");
            return all.at(int(m_random.bounded(qsizetype(all.size()))));
        }
        QList<Control> fresh;
        for (const Control &control : all) {
            if (!m_seenControls.contains(control.key))
                fresh.append(control);
        }
        const QList<Control> &from = !fresh.isEmpty() && roll < 85 ? fresh : all;
        return from.at(int(m_random.bounded(qsizetype(from.size()))));
    }

    // Why a scripted step found nothing to press on its last turn, so a walk that stops going on says where.
    QString whyNotPressed(const QList<QQuickWindow *> &windows, const QString &step) const
    {
        QString verb;
        const std::optional<Control> control = scripted(windows, {step}, &verb);
        if (control && control->item && control->window && m_x) {
            QQuickItem *item = control->item;
            const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            const std::optional<QPoint> shown = m_x->onScreen(quint32(control->window->winId()), at);
            const QPoint point = shown.value_or(control->window->mapToGlobal(at));
            return QStringLiteral("%1 at %2,%3 of %4: the server shows 0x%5 there, not 0x%6%7")
                .arg(itemText(item))
                .arg(point.x())
                .arg(point.y())
                .arg(windowName(control->window))
                .arg(m_x->topWindowAt(point), 0, 16)
                .arg(m_x->topWindowOf(quint32(control->window->winId())), 0, 16)
                .arg(shown ? QString() : QStringLiteral(" (not on screen)"));
        }
        if (const auto held = heldBy(windows, guardsOf(step)))
            return QStringLiteral("held: %1 shown in %2").arg(held->first, windowName(held->second));
        QStringList shown;
        for (QQuickWindow *window : windows)
            shown.append(windowName(window));
        return QStringLiteral("not shown; windows: ") + shown.join(QStringLiteral(", "));
    }

    // Where the X server shows `control`'s window at the control: its own window is on top there.
    bool serverShows(const Control &control) const
    {
        QQuickItem *item = control.item;
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        const std::optional<QPoint> shown = m_x->onScreen(quint32(control.window->winId()), at);
        const quint32 top = m_x->topWindowAt(shown.value_or(control.window->mapToGlobal(at)));
        return top && top == m_x->topWindowOf(quint32(control.window->winId()));
    }

    void act(const Control &control, const QString &verb)
    {
        QQuickWindow *window = control.window;
        QQuickItem *item = control.item;
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        ++m_pressed;
        m_seenControls.insert(control.key);
        // About half of what is pressed goes through the X server, the rest as Qt's own events.
        // The X server hands a click to whatever is on top at that point: only a control nothing of the app covers
        // there gets one, so the walk's hand never lands on Quit or Sign Out in a menu or window over it.
        // Pressing only through the server, what the server shows there counts, whatever Qt's windows hold the point.
        const QPoint global = window->mapToGlobal(at);
        // Where the server shows it, which Qt's idea of a framed window can miss.
        const QPoint shown = m_x ? m_x->onScreen(quint32(window->winId()), at).value_or(global) : global;
        const bool shownThere = m_xOnly && m_x && m_x->topWindowAt(shown)
            && m_x->topWindowAt(shown) == m_x->topWindowOf(quint32(window->winId())) && uncoveredByPopups(window, item, global);
        const bool throughX = m_x && (shownThere || uncovered(window, item, global))
            && (m_xOnly || verb == QStringLiteral("wheel") || verb == QStringLiteral("drag") || m_random.bounded(2) == 0);
        write(QStringLiteral("%1 %2 %3%4").arg(m_pressed).arg(verb, control.key, throughX ? QStringLiteral(" (X)") : QString()));
        m_report.flush();
        if (throughX) {
            actThroughX(control, verb, shown);
            return;
        }
        if (verb == QStringLiteral("escape")) {
            QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        // Qt hands the press to what lies on top there: an open menu's Quit over the control would end the walk.
        if (const QString leaving = leavingControlOver(window, item, global); !leaving.isEmpty()) {
            write(QStringLiteral("%1 held: \"%2\" of an open popup lies over it").arg(m_pressed).arg(leaving));
            return;
        }
        // Whether it is a field is read before the click, which may delete the item (a dialog's button).
        const bool field = isField(item);
        QTest::mouseMove(window, at);
        if (verb == QStringLiteral("hover") || !control.window)
            return;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        // A field takes a few words and moves on.
        if (field && control.item && control.window)
            for (const char letter : {'w', 'a', 'l', 'k'})
                QTest::keyClick(window, letter);
    }

    // Whether `item` is what the pointer would meet at `global`: no open popup of its window lies over it, and no
    // other shown window of the app holds that point.
    static bool uncovered(QQuickWindow *window, QQuickItem *item, QPoint global)
    {
        for (QWindow *other : QGuiApplication::topLevelWindows()) {
            if (other != window && other->isVisible() && other->geometry().contains(global))
                return false;
        }
        return uncoveredByPopups(window, item, global);
    }
    // The text of a control that would leave the app (Quit, Sign Out) in an open popup of the window over `item` at
    // `global`; empty where there is none.
    static QString leavingControlOver(QQuickWindow *window, QQuickItem *item, QPoint global)
    {
        QString found;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *at) {
            if (!found.isEmpty() || !at->isVisible() || !at->contains(at->mapFromGlobal(QPointF(global))))
                return;
            const QString text = itemText(at);
            if (takesAClick(at) && (leavesTheApp().match(text).hasMatch() || leavesTheApp().match(at->objectName()).hasMatch()))
                found = text.isEmpty() ? at->objectName() : text;
            for (QQuickItem *child : at->childItems())
                visit(child);
        };
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popup : layer->childItems())
                if (popup->isVisible() && !popup->isAncestorOf(item))
                    visit(popup);
        }
        return found;
    }

    // No popup of the window's own lies over the item at `global`.
    static bool uncoveredByPopups(QQuickWindow *window, QQuickItem *item, QPoint global)
    {
        const QList<QQuickItem *> layers = window->contentItem()->childItems();
        for (QQuickItem *layer : layers) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popup : layer->childItems()) {
                if (!popup->isVisible())
                    continue;
                const QPointF inPopup = popup->mapFromGlobal(QPointF(global));
                if (popup->contains(inPopup) && !popup->isAncestorOf(item))
                    return false;
            }
        }
        return true;
    }

    void actThroughX(const Control &control, const QString &verb, QPoint at)
    {
        if (verb == QStringLiteral("escape")) {
            m_x->key(0xff1b); // Escape
        } else if (verb == QStringLiteral("wheel")) {
            m_x->wheel(at, int(m_random.bounded(7)) - 3);
        } else if (verb == QStringLiteral("drag")) {
            const QPoint by(int(m_random.bounded(121)) - 60, int(m_random.bounded(121)) - 60);
            m_x->drag(at, at + by);
        } else if (verb == QStringLiteral("hover")) {
            m_x->hover(at);
        } else {
            const bool field = control.item && isField(control.item);
            m_x->click(at);
            if (field)
                m_x->type(QStringLiteral("walk"));
        }
    }

    enum class Rest { none, settling, primed, counting, quieting, askingServer };

    std::unique_ptr<walk::WalkWatchdog> m_watchdog;
    std::unique_ptr<walk::WalkXInput> m_x;
    const bool m_xOnly = qEnvironmentVariable("TUVO_WALK_X_ONLY") == QStringLiteral("1");
    std::unique_ptr<walk::WalkRest> m_rest;
    std::unique_ptr<walk::WalkReadability> m_checks;
    QSet<QString> m_hovered;
    int m_restEvery = 0;
    // Escapes sent to the dialog that shows.
    int m_dialogEscapes = 0;
    int m_pressedAtRest = 0;
    Rest m_restPhase = Rest::none;
    QElapsedTimer m_restSettled;
    QFile m_report;
    // Where the test's process writes the server's rows (empty: the rows are held to their models alone).
    const QString m_serverRowsPath = qEnvironmentVariable("TUVO_WALK_SERVER_ROWS");
    int m_serverRowsAsked = 0;
    QRandomGenerator m_random;
    int m_pressesLeft = 0;
    int m_pressed = 0;
    int m_idleTurns = 0;
    int m_secondsLimit = 0;
    QElapsedTimer m_walking;
    QStringList m_script;
    bool m_onlyScript = false;
    bool m_cycle = false;
    bool m_lists = false;
    bool m_listsDue = false;
    QSet<QString> m_walkedLists;
    qsizetype m_step = 0;
    int m_waitedForStep = 0;
    int m_stepTurns = 20;
    QSet<QString> m_seenControls;
    QSet<QString> m_seenWindows;
    QTimer m_tick;
};

QtMessageHandler appHandler = nullptr;
QFile *warningReport = nullptr;
// The walk's handler stands first from the application's first line; the app's own comes after it.
bool walkHandlesMessages = false;

QtMessageHandler installHandler(QtMessageHandler handler)
{
    using Original = QtMessageHandler (*)(QtMessageHandler);
    static const auto original = reinterpret_cast<Original>(
        dlsym(RTLD_NEXT, "_Z22qInstallMessageHandlerPFv9QtMsgTypeRK18QMessageLogContextRK7QStringE"));
    return original(handler);
}

// A QML warning about a null or deleted object is a fault the walk found, as a crash is: it goes to the report
// too, and on to the app's own handler (Qt's own print while the app has none).
void noteWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression fault(
        QStringLiteral("TypeError|Cannot read property|of null|is null|deleted object|already deleted|ReferenceError"));
    if (warningReport && type != QtDebugMsg && type != QtInfoMsg && fault.match(message).hasMatch())
        warningReport->write("warning " + message.simplified().toUtf8() + '\n');
    if (appHandler)
        appHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void startWalk()
{
    const QString report = qEnvironmentVariable("TUVO_WALK_REPORT");
    if (report.isEmpty())
        return;
    // Called while the application object is still being made: the warnings are judged from here on (a
    // TypeError while the first windows are made among them), the walk begins on the first turn.
    warningReport = new QFile(report);
    warningReport->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    appHandler = installHandler(noteWarning);
    walkHandlesMessages = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [report] {
            if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                // A program of the app's own without windows: nothing to walk, nor to judge.
                walkHandlesMessages = false;
                installHandler(appHandler);
                delete warningReport;
                warningReport = nullptr;
                return;
            }
            warningReport->setParent(QCoreApplication::instance());
            bool ok = false;
            const quint32 seed = qEnvironmentVariable("TUVO_WALK_SEED").toUInt(&ok);
            const int presses =
                qEnvironmentVariableIsSet("TUVO_WALK_PRESSES") ? qEnvironmentVariableIntValue("TUVO_WALK_PRESSES") : 300;
            // Parented to the application: it ends with the app.
            auto *walk = new ControlWalk(report, ok ? seed : 1, presses);
            walk->setParent(QCoreApplication::instance());
        },
        Qt::QueuedConnection);
}

} // namespace

// The app installs its own handler as it starts: it is kept behind the walk's, which stays first.
QtMessageHandler qInstallMessageHandler(QtMessageHandler handler)
{
    if (!walkHandlesMessages)
        return installHandler(handler);
    const QtMessageHandler previous = appHandler;
    appHandler = handler;
    return previous;
}

Q_COREAPP_STARTUP_FUNCTION(startWalk)
