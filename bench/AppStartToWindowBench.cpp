// How long the app takes from exec to its main window mapped, as a user starts it: a private Xvfb with openbox
// managing it, and for each run a fresh home with empty XDG folders (signed out, no backend, no session bus).
// Build a Release app for a figure worth quoting, then:
//   AppStartToWindowBench <path to tuvo-cortivane> [runs, default 6]
// Prints each run's milliseconds, then the smallest, median and largest, against the 400 ms budget.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kBudgetMs = 400.0;
constexpr int kCeilingMs = 60000;
const QByteArray kTitle = QByteArrayLiteral("Tuvo Cortivane");

void waitFor(const std::function<bool()> &done, int ceilingMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ceilingMs)
        QThread::msleep(5);
}

QByteArray windowName(xcb_connection_t *connection, xcb_window_t window)
{
    QByteArray text;
    if (xcb_get_property_reply_t *name = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr)) {
        text = QByteArray(static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name));
        std::free(name);
    }
    return text;
}

// Whether `window` or one of its descendants is a viewable window with the app's title (openbox maps the
// client inside its frame before the frame itself).
bool holdsTheAppWindow(xcb_connection_t *connection, xcb_window_t window, int depth = 0)
{
    if (windowName(connection, window) == kTitle) {
        xcb_get_window_attributes_reply_t *attributes
            = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    if (depth > 3)
        return false;
    bool found = false;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && !found; ++index)
            found = holdsTheAppWindow(connection, children[index], depth + 1);
        std::free(tree);
    }
    return found;
}

class Display
{
public:
    ~Display()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    // Empty when it is ready, else why not.
    QString start(const QString &folder)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return QStringLiteral("Xvfb and openbox are needed (scripts/setup installs them)");
        // -noreset: the watching client below must not see the server reset between runs.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x800x24")});
        QByteArray output;
        while (!output.endsWith('\n') && m_server.waitForReadyRead(10000))
            output += m_server.readAllStandardOutput();
        if (!output.endsWith('\n'))
            return QStringLiteral("Xvfb did not start");
        m_name = ':' + output.trimmed();

        const QString ready = QDir(folder).filePath(QStringLiteral("openbox-ready"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
        environment.insert(QStringLiteral("HOME"), folder);
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
        m_windowManager.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("openbox.txt")));
        m_windowManager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        waitFor([&] { return QFile::exists(ready) || m_windowManager.state() == QProcess::NotRunning; }, 20000);
        return QFile::exists(ready) ? QString() : QStringLiteral("openbox did not start");
    }

    const QByteArray &name() const { return m_name; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_name;
};

QProcessEnvironment launchEnvironment(const QString &home, const QByteArray &display)
{
    const QString runtime = QDir(home).filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TUVO_BACKEND_URL", "TUVO_BACKEND_ANON_KEY", "TUVO_PUBLIC_LINK_PREFIX",
                             "WAYLAND_DISPLAY", "QT_LOGGING_RULES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(folder), QDir(home).filePath(QString::fromLatin1(folder).toLower()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No bus and no sound server, at addresses where nothing listens: unset, the libraries would start the
    // machine's own (a bus with the desktop's services, a PulseAudio daemon) and time those too.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(runtime));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:%1/pulse/native").arg(runtime));
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

// Milliseconds from exec to the main window mapped; negative when it never showed.
double timeOneStart(const QString &program, const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return -1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    QTemporaryDir home;
    QProcess app;
    app.setProcessEnvironment(launchEnvironment(home.path(), display));
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer sinceExec;
    sinceExec.start();
    app.start(program, {});
    double elapsed = -1;
    if (app.waitForStarted(10000)) {
        pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
        while (elapsed < 0 && sinceExec.elapsed() < kCeilingMs && app.state() == QProcess::Running) {
            ::poll(&watched, 1, 50);
            bool mapped = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                mapped = mapped || (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
            }
            if (mapped && holdsTheAppWindow(connection, root))
                elapsed = double(sinceExec.nsecsElapsed()) / 1e6;
        }
    }
    xcb_disconnect(connection);
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <path to tuvo-cortivane> [runs]\n", argv[0]);
        return 2;
    }
    const QString program = arguments.at(1);
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 6;

    QTemporaryDir folder;
    Display display;
    if (const QString problem = display.start(folder.path()); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // One start that is not counted: the disk cache and the shared libraries are warm afterwards, as on a
    // desktop that has run the app before.
    if (timeOneStart(program, display.name()) < 0) {
        std::fprintf(stderr, "the app showed no window \"%s\" within %d s\n", kTitle.constData(), kCeilingMs / 1000);
        return 1;
    }
    std::vector<double> figures;
    for (int run = 0; run < runs; ++run) {
        const double ms = timeOneStart(program, display.name());
        if (ms < 0) {
            std::fprintf(stderr, "run %d: no window within %d s\n", run + 1, kCeilingMs / 1000);
            return 1;
        }
        figures.push_back(ms);
        std::printf("run %d: %.0f ms\n", run + 1, ms);
        std::fflush(stdout);
    }
    std::vector<double> sorted = figures;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    const bool withinBudget = sorted.back() <= kBudgetMs;
    std::printf("exec to main window mapped: min %.0f ms, median %.0f ms, max %.0f ms (budget %.0f ms each): %s\n",
                sorted.front(), median, sorted.back(), kBudgetMs, withinBudget ? "within" : "OVER");
    return withinBudget ? 0 : 3;
}
