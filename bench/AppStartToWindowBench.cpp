// How long the app takes from exec to its main window mapped and to its first drawn frame, as a user starts it,
// beside a bare Qt Quick window (BareQuickWindow, built in the same tree with the same flags) started the same way:
// a private Xvfb with openbox managing both, and for each run a fresh home with empty XDG folders (signed out, no
// backend, no session bus); with --kept-caches each program keeps its cache folder across its starts, as a desktop
// keeps ~/.cache (the graphics driver's compiled shaders among it).
// The programs take turns, so a change in the machine's load falls on all alike. The bare window also starts with one
// flat fill beside its text: what the second drawing program a real first screen needs costs on its own.
// Build a Release tree for a figure worth quoting, then:
//   AppStartToWindowBench [--kept-caches] <path to tuvo-cortivane> [runs of each, default 10] [path to BareQuickWindow]
// Prints each run's milliseconds, then each program's median, the app's first frame against the bare window's
// (budget 1.25 times), the bare window with a fill against both, and the app's slowest window against 400 ms. Each
// median also splits the first frame into when its drawing began and the render loop's own sync, render and swap:
// what a program does before its window apart from what its first frame's content costs the driver.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kWindowBudgetMs = 400.0;
constexpr double kFrameRatioBudget = 1.25;
constexpr int kCeilingMs = 60000;
// Qt Quick's render loop says so once a frame is swapped, in the bare window and the app alike: the same signal
// for both, without a word of the app's own. The threaded loop's render thread also reports the turn before the
// window is ready, which draws nothing; the user-interface thread's "Frame prepared" comes only once the first
// frame is swapped (it waits for it on the window's first exposure). The basic and software loops report each
// frame once.
const QByteArray kFrameLogRule = QByteArrayLiteral("qt.scenegraph.time.renderloop.debug=true");
const std::array<QByteArray, 3> kFrameLines{QByteArrayLiteral("[gui thread] Frame prepared"),
                                            QByteArrayLiteral("[gui thread] syncAndRender: frame rendered"),
                                            QByteArrayLiteral("Frame rendered with")};

// The render loop's account of a frame it drew: "... in 136ms, sync=5, render=15, swap=115".
struct FrameParts
{
    double total = -1;
    double sync = -1;
    double render = -1;
    double swap = -1;
};

std::optional<FrameParts> frameParts(const QByteArray &line)
{
    static const QRegularExpression pattern(
        QStringLiteral("in (\\d+) ?ms,.*?sync=(\\d+), render=(\\d+), swap=(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    return FrameParts{match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                      match.captured(4).toDouble()};
}

bool saysFrameDrawn(const QByteArray &line)
{
    return std::any_of(kFrameLines.begin(), kFrameLines.end(),
                       [&line](const QByteArray &marker) { return line.contains(marker); });
}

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

// Whether `window` or one of its descendants is a viewable window titled `title` (openbox maps the client
// inside its frame before the frame itself).
bool holdsWindow(xcb_connection_t *connection, xcb_window_t window, const QByteArray &title, int depth = 0)
{
    if (windowName(connection, window) == title) {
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
            found = holdsWindow(connection, children[index], title, depth + 1);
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

QProcessEnvironment launchEnvironment(const QString &home, const QByteArray &display, const QString &cache = {})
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
    if (!cache.isEmpty())
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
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

struct Program
{
    const char *name;
    QString path;
    QByteArray title;
    // Kept across this program's starts; empty for a fresh one at each.
    QString cache;
    QStringList arguments = {};
};

// Milliseconds from exec; negative for what did not happen within the ceiling.
struct StartTimes
{
    double mapped = -1;
    double firstFrame = -1;
    // The last frame the render loop reported before the first one was swapped: that one.
    FrameParts frame;
    bool complete() const { return mapped >= 0 && firstFrame >= 0; }
};

StartTimes timeOneStart(const Program &program, const QByteArray &display)
{
    StartTimes times;
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return times;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = launchEnvironment(home.path(), display, program.cache);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(kFrameLogRule));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    QElapsedTimer sinceExec;
    sinceExec.start();
    child.start(program.path, program.arguments);
    const auto now = [&sinceExec] { return double(sinceExec.nsecsElapsed()) / 1e6; };
    if (child.waitForStarted(10000)) {
        pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
        QByteArray pending;
        while (!times.complete() && sinceExec.elapsed() < kCeilingMs && child.state() == QProcess::Running) {
            // Both sources are watched by turns of a millisecond, so neither waits behind the other.
            if (child.waitForReadyRead(1) || child.bytesAvailable() > 0) {
                pending += child.readAllStandardError();
                qsizetype end = -1;
                while ((end = pending.indexOf('\n')) >= 0) {
                    const QByteArray line = pending.left(end);
                    if (times.firstFrame < 0) {
                        if (const std::optional<FrameParts> parts = frameParts(line))
                            times.frame = *parts;
                        if (saysFrameDrawn(line))
                            times.firstFrame = now();
                    }
                    pending.remove(0, end + 1);
                }
            }
            if (times.mapped >= 0 || ::poll(&watched, 1, 0) <= 0)
                continue;
            bool mapped = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                mapped = mapped || (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
            }
            if (mapped && holdsWindow(connection, root, program.title))
                times.mapped = now();
        }
    }
    xcb_disconnect(connection);
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(10000);
    }
    return times;
}

double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const std::size_t middle = figures.size() / 2;
    return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

struct Figures
{
    std::vector<double> mapped;
    std::vector<double> firstFrame;
    std::vector<double> frameBegan;
    std::vector<double> sync;
    std::vector<double> render;
    std::vector<double> swap;

    void add(const StartTimes &times)
    {
        mapped.push_back(times.mapped);
        firstFrame.push_back(times.firstFrame);
        if (times.frame.total < 0)
            return;
        frameBegan.push_back(times.firstFrame - times.frame.total);
        sync.push_back(times.frame.sync);
        render.push_back(times.frame.render);
        swap.push_back(times.frame.swap);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool coldCaches = arguments.removeAll(QStringLiteral("--kept-caches")) == 0;
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s [--kept-caches] <path to tuvo-cortivane> [runs of each] [path to BareQuickWindow]\n",
                     argv[0]);
        return 2;
    }
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 10;
    QTemporaryDir caches;
    const auto cacheOf = [&](const char *name) {
        if (coldCaches)
            return QString();
        const QString path = QDir(caches.path()).filePath(QString::fromLatin1(name).replace(u' ', u'-'));
        QDir().mkpath(path);
        return path;
    };
    const QString bareWindow = arguments.size() > 3 ? arguments.at(3) : QStringLiteral(TUVO_BARE_QUICK_WINDOW);
    // The bare window once more with one flat fill: a first frame's second drawing program, apart from the rest.
    const std::array<Program, 3> programs{
        Program{"bare window", bareWindow, QByteArrayLiteral("Bare Quick Window"), cacheOf("bare window")},
        Program{"app", arguments.at(1), QByteArrayLiteral("Tuvo Cortivane"), cacheOf("app")},
        Program{"bare window with a fill", bareWindow, QByteArrayLiteral("Bare Quick Window"),
                cacheOf("bare window with a fill"), {QStringLiteral("--with-fill")}}};

    std::printf("cache folders: %s\n", coldCaches ? "empty at every start" : "each program's own, kept across its starts");
    QTemporaryDir folder;
    Display display;
    if (const QString problem = display.start(folder.path()); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // One start of each that is not counted: the disk cache, the shared libraries and (with --kept-caches) the
    // program's cache folder are warm afterwards, as on a desktop that has run the app before.
    for (const Program &program : programs) {
        if (!timeOneStart(program, display.name()).complete()) {
            std::fprintf(stderr, "%s: no window \"%s\" drawn within %d s\n", program.name, program.title.constData(),
                         kCeilingMs / 1000);
            return 1;
        }
    }
    std::array<Figures, 3> figures;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t index = 0; index < programs.size(); ++index) {
            const StartTimes times = timeOneStart(programs[index], display.name());
            if (!times.complete()) {
                std::fprintf(stderr, "run %d of the %s: no window drawn within %d s\n", run + 1, programs[index].name,
                             kCeilingMs / 1000);
                return 1;
            }
            figures[index].add(times);
            std::printf("run %d, %s: window mapped %.0f ms, first frame %.0f ms\n", run + 1, programs[index].name,
                        times.mapped, times.firstFrame);
            std::fflush(stdout);
        }
    }
    const Figures &bare = figures[0];
    const Figures &app = figures[1];
    const Figures &bareWithFill = figures[2];
    for (std::size_t index = 0; index < programs.size(); ++index) {
        const Figures &program = figures[index];
        std::printf("%s: median window mapped %.0f ms, median first frame %.0f ms\n", programs[index].name,
                    median(program.mapped), median(program.firstFrame));
        if (!program.frameBegan.empty())
            std::printf("%s: median first frame begun %.0f ms, sync %.0f ms, render %.0f ms, swap %.0f ms\n",
                        programs[index].name, median(program.frameBegan), median(program.sync),
                        median(program.render), median(program.swap));
    }
    const double slowestWindow = *std::max_element(app.mapped.begin(), app.mapped.end());
    const bool windowWithin = slowestWindow <= kWindowBudgetMs;
    std::printf("exec to main window mapped: min %.0f ms, median %.0f ms, max %.0f ms (budget %.0f ms each): %s\n",
                *std::min_element(app.mapped.begin(), app.mapped.end()), median(app.mapped), slowestWindow,
                kWindowBudgetMs, windowWithin ? "within" : "OVER");
    const double ratio = median(app.firstFrame) / median(bare.firstFrame);
    const bool frameWithin = ratio <= kFrameRatioBudget;
    std::printf("first frame against the bare window: %.0f ms against %.0f ms, %.2f times (budget %.2f): %s\n",
                median(app.firstFrame), median(bare.firstFrame), ratio, kFrameRatioBudget,
                frameWithin ? "within" : "OVER");
    std::printf("the bare window with a fill against the bare window: %.0f ms against %.0f ms, %.2f times; the app "
                "against it: %.2f times\n",
                median(bareWithFill.firstFrame), median(bare.firstFrame),
                median(bareWithFill.firstFrame) / median(bare.firstFrame),
                median(app.firstFrame) / median(bareWithFill.firstFrame));
    return windowWithin && frameWithin ? 0 : 3;
}
