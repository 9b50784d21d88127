#pragma once

// The launched app as a user works in it on a private Xvfb under openbox: the account's backend around the
// tables a test serves itself, the user at the screen (the X server's own pointer and keyboard, and the
// pixels), and the main window found where the window manager put it.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "XScreenReader.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace signed_in_app {

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::RecordedRequest;
using quorvel::test::ScriptedReply;
using quorvel::test::XScreenReader;
using quorvel::test::XTestKeyboard;
using quorvel::test::XTestPointer;
using quorvel::test::waitUntil;

// The signed-in account of `userId` as the backend keeps it, its tables empty but for those in `ownTables`,
// which the caller serves.
inline void serveAccount(BackendDouble &backend, const char *userId, std::initializer_list<const char *> ownTables)
{
    using Json = nlohmann::ordered_json;
    const std::string id = userId;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", id}, {"email", "launch@example.test"}}));
    for (const char *table : {"journal_entries", "notifications", "journal_tasks", "projects", "project_themes", "dictations",
                              "focus_briefs", "user_focus", "cc_bridges", "device_tokens", "entry_references", "tuvo_actions",
                              "public_entry_shares"}) {
        if (std::none_of(ownTables.begin(), ownTables.end(), [&](const char *own) { return qstrcmp(own, table) == 0; }))
            backend.on("GET", QByteArray("/rest/v1/") + table, ScriptedReply::json(200, Json::array()));
    }
    backend.on("GET", "/rest/v1/profiles", [id](const RecordedRequest &request) {
        // A row of the table's shape: a profile without its times is not read, and the window would say so.
        const Json profile{{"id", id},
                           {"display_name", "Robin Ash"},
                           {"email", "launch@example.test"},
                           {"created_at", "2026-02-01T08:12:45+00:00"},
                           {"updated_at", "2026-04-18T19:03:07+00:00"}};
        return ScriptedReply::json(200, request.header("Accept").contains("vnd.pgrst.object") ? profile : Json::array({profile}));
    });
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(200, Json::array({{{"id", id}}})));
    for (const char *procedure : {"resolve_pending_invites", "get_entry_collaborators", "get_shared_entries_for_user"})
        backend.on("POST", QByteArray("/rest/v1/rpc/") + procedure, ScriptedReply::json(200, Json::array()));
}

// Someone who answered the first-run questions on an earlier day.
inline void answeredTheFirstRunQuestions(const AppLaunch &launch)
{
    QDir().mkpath(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel")));
    QSettings preferences(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
    for (const char *key : {"mac.analyticsConsent.answered", "dictation.axSetupDismissed", "macRecordingLanguageAsked"})
        preferences.setValue(QString::fromLatin1(key), true);
    preferences.sync();
}

// A user at the screen: the pointer, the keyboard and the eyes, on the launch's display.
class User
{
public:
    explicit User(const QByteArray &display)
        : screen(display)
        , pointer(display)
        , keyboard(pointer.connection())
    {
    }

    void click(QPoint at)
    {
        pointer.moveTo(at);
        pointer.press();
        pointer.release();
    }
    void chord(std::initializer_list<quint32> keys) { keyboard.chord(keys); keyboard.sync(); }
    void type(const QString &text) { keyboard.type(text); }
    // Ctrl+A, Ctrl+C in the focused box, and what the clipboard then holds.
    std::optional<QString> copyAll()
    {
        const std::optional<QString> before = screen.clipboardText(2000);
        chord({XTestKeyboard::controlKey, 'a'});
        chord({XTestKeyboard::controlKey, 'c'});
        // The clipboard changes once the app handled the keys (a copy of the same words changes nothing).
        std::optional<QString> copied;
        waitUntil([&] { return (copied = screen.clipboardText(2000)).has_value() && copied != before; }, 10000);
        return copied;
    }
    // Waits until the screen stops changing (a blinking caret aside) and saves it under `name`.
    QString look(const QString &name)
    {
        QImage last = screen.pixels();
        QElapsedTimer still;
        still.start();
        waitUntil(
            [&] {
                const QImage now = screen.pixels();
                if (changedPixels(last, now) > 400) {
                    last = now;
                    still.restart();
                }
                return still.elapsed() >= 600;
            },
            20000);
        return screen.saveScreen(name);
    }

    static qsizetype changedPixels(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        qsizetype changed = 0;
        for (int y = 0; y < a.height(); y += 2)
            for (int x = 0; x < a.width(); x += 2)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed * 4;
    }

    XScreenReader screen;
    XTestPointer pointer;
    XTestKeyboard keyboard;
};

// The sidebar's entries, from the main window's top-left corner (the window opens at 1100 x 720).
namespace sidebar {
const QPoint dashboard(54, 93);
const QPoint notes(54, 124);
const QPoint actions(54, 186);
} // namespace sidebar

// The app started signed in on the display, its main window found and showing `page`.
struct Session
{
    explicit Session(AppLaunch &launch)
        : user(launch.display())
        , launch(launch)
    {
    }

    // The window showing `page`, at the place the window manager settled it, with its sidebar drawn.
    bool waitForWindow(const QByteArray &page)
    {
        if (!waitUntil([&] { return (window = user.screen.windowTitled("Tuvo Cortivane")) || (window = user.screen.windowTitled(page)); }, 60000))
            return false;
        if (!waitUntil([&] { return user.screen.windowTitle(window) == page; }, 60000))
            return false;
        frame = user.screen.frameOf(window);
        const bool settled = waitUntil(
            [&] {
                const QRect now = user.screen.frameOf(window);
                return std::exchange(frame, now) == now;
            },
            10000);
        if (!settled)
            return false;
        return waitForDrawn(sidebar::dashboard) && waitForDrawn(sidebar::notes);
    }
    bool titled(const QByteArray &page) const { return user.screen.windowTitle(window) == page; }
    void click(QPoint inWindow) { user.click(frame.topLeft() + inWindow); }
    // Clicks `inWindow` once something is drawn there (or at `drawnSpot`): a click on a spot not drawn yet is lost.
    [[nodiscard]] bool clickDrawn(QPoint inWindow, std::optional<QPoint> drawnSpot = {})
    {
        if (!waitForDrawn(drawnSpot.value_or(inWindow)))
            return false;
        click(inWindow);
        return true;
    }
    QImage area(QRect inWindow) const { return user.screen.pixels(inWindow.translated(frame.topLeft())); }
    QImage whole() const { return area(QRect(QPoint(0, 0), frame.size())); }
    // Whether something (a word, an edge) is drawn around `inWindow`: a blank spot is one colour.
    bool drawnAround(QPoint inWindow) const
    {
        const QImage spot = area(QRect(inWindow - QPoint(16, 6), QSize(32, 12)));
        for (int y = 0; y < spot.height(); ++y)
            for (int x = 0; x < spot.width(); ++x)
                if (spot.pixel(x, y) != spot.pixel(0, 0))
                    return true;
        return false;
    }
    bool waitForDrawn(QPoint inWindow) const { return waitUntil([&] { return drawnAround(inWindow); }, 30000); }
    bool shows(QPoint inWindow, QRgb colour) const { return area(QRect(inWindow, QSize(1, 1))).pixel(0, 0) == colour; }

    User user;
    AppLaunch &launch;
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect frame;
};

inline std::string askedPaths(const BackendDouble &backend)
{
    QStringList paths;
    for (const RecordedRequest &request : backend.requests())
        paths << QString::fromUtf8(request.method + ' ' + request.path);
    paths.removeDuplicates();
    return paths.join(u'\n').toStdString();
}

} // namespace signed_in_app
