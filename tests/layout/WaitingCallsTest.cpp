// The waiting-calls check over a small fixture tree: each kind of wait is named by its file and line, what is
// awaited or only mentioned passes, and an allowance holds while its call stands and fails once it is gone.
#include "WaitingCalls.h"
#include "FixtureTreeTest.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace waiting_calls {

// Runs waitingCalls over source files that each test writes as strings into a temporary tree, then
// compares the whole report with an expected list. A test writes allowed.txt and its fixture
// sources first, and problems() then hands the tree folders and the allowance file to the check.
// The fixtures are scanned as text and not compiled, so they use undeclared names freely. The
// static helpers rebuild the check's messages word for word, so a change of wording there has to
// be made here too. Comparison is exact: order, line numbers and the absence of further entries
// all count.
class WaitingCallsTest : public quorvel::layout::FixtureTreeTest
{
protected:
    // The remedies below are the tail of a message, handed to waits() as its last argument. This
    // one serves both the functions ending in _sync and libspeechd's spd_ calls.
    static inline const QString library = u"call it on a worker and co_await its answer"_s;
    static inline const QString loop = u"co_await what the loop waits for instead of turning the events under the caller"_s;
    // Shared by files, streams, images, settings and folder operations, so one change of this
    // wording touches expectations in two tests.
    static inline const QString disk = u"do it on a worker (runOffThread) and co_await it"_s;
    // Covers futures, threads, condition variables and semaphores alike: whatever is ended or
    // signalled by another thread.
    static inline const QString thread = u"co_await the work's end instead of blocking on it"_s;
    static inline const QString sleep = u"wait on the Clock's timer (co_await) instead"_s;
    static inline const QString name = u"look it up with QHostInfo::lookupHost and co_await the answer"_s;
    // Reads the tree as it stands at the moment of the call, so the files must be written before
    // it.
    QStringList problems()
    {
        // The order is that of the program's arguments: app, core, platform, importer. The
        // importer's folder is left empty because no fixture here has files for it.
        const quorvel::layout::Trees trees{m_folder.filePath(u"app"_s), m_folder.filePath(u"core"_s),
                                           m_folder.filePath(u"platform"_s), {}};
        return said(quorvel::layout::waitingCalls(trees, m_folder.filePath(u"allowed.txt"_s)));
    }

    // Builds the message for a D-Bus wait. The sd_bus calls and connectToBus get this remedy too,
    // while GLib's g_dbus_…_sync functions are reported under the library remedy through waits().
    static QString dbus(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what
            + u", which waits on the thread that calls it (for another program, the disk or another thread): call it asynchronously (asyncCall with a "
              "QDBusPendingCallWatcher, or co_await)"_s;
    }
    // The remedy for waitFor… calls, QProcess::execute() and system(). It goes by the name called,
    // not by the type of the object it is called on.
    static QString child(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what + u", which waits on the thread that calls it (for another program, the disk or "
                                               "another thread): await the process's or socket's signals instead"_s;
    }
    // The rest by what they wait on: the remedy after the colon.
    static QString waits(const QString &where, const QString &what, const QString &remedy)
    {
        return where + u": calls "_s + what + u", which waits on the thread that calls it (for another program, the disk or "
                                               "another thread): "_s + remedy;
    }
    // Clipboard reads have a remedy of their own because the advice is a particular service and
    // not a worker: with it the read is bounded in time as well as moved off the thread.
    static QString clipboard(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what + u", which waits on the thread that calls it (for another program, the disk or "
                                               "another thread): read it through TextInsertionService::clipboardText, bounded and off this thread"_s;
    }

};

// Mixes each wait with a near miss in the same file, so a pattern that matches too widely fails
// the test just as a missed wait does. One source line may give two entries when it matches two
// kinds.
TEST_F(WaitingCallsTest, EachKindOfWaitIsNamedAndWhatIsAwaitedPasses)
{
    // A line starting with # is a comment, so nothing is allowed and no stale allowance can add
    // entries to the report.
    write(u"allowed.txt"_s, "# none\n");
    write(u"platform/lock/Lock.cpp"_s,
          "#include <QtDBus/QDBusConnection>\n"
          "bool locked(QDBusConnection bus, QDBusMessage get)\n{\n"
          "    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);\n"
          "    QDBusInterface portal(u\"org.example\"_s, u\"/\"_s);\n"
          "    if (bus.interface()->isServiceRegistered(u\"org.example\"_s))\n"
          "        QDBusReply<bool> answer = portal.call(u\"Get\"_s);\n"
          "    const QDBusMessage awaited = co_await request.call(u\"Get\"_s);\n"
          "    // bus.call(get) is only named here\n"
          "    return bus.asyncCall(get).isFinished();\n}\n");
    write(u"platform/lock/GLibLock.cpp"_s,
          "GVariant *locked(GDBusConnection *c)\n{\n"
          "    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);\n"
          "    sd_bus_call_method(user, \"org.example\", \"/\", \"org.example\", \"Get\", nullptr, &reply, \"\");\n"
          "    const QDBusConnection a11y = QDBusConnection::connectToBus(address, name);\n"
          "    g_dbus_connection_call(c, \"org.example\", \"/\", \"org.example\", \"Get\", 0, 0, 0, -1, 0, done, 0);\n"
          "    return g_dbus_connection_call_sync(c, \"org.example\", \"/\", \"org.example\", \"Get\", 0, 0, 0, -1, 0, 0);\n}\n");
    // Three near misses close this file: a waitForFinished() that is awaited, Clock::system(),
    // which is a member and not the C library's system(), and a call() in a file that does not use
    // QtDBus.
    write(u"app/tools/Run.cpp"_s,
          "void run(QProcess &p, QProcess *q)\n{\n    p.waitForStarted();\n    q->waitForFinished(1000);\n"
          "    ::system(\"true\");\n    QProcess::execute(u\"true\"_s);\n    co_await qCoro(p).waitForFinished();\n"
          "    Clock &clock = Clock::system();\n    value.call();\n}\n");
    // Both ways of reaching the clipboard are covered: through QGuiApplication::clipboard() and
    // through a QClipboard pointer. Writing with setText() is not a read and passes.
    write(u"app/notes/Paste.cpp"_s,
          "QString pasted()\n{\n    return QGuiApplication::clipboard()->text();\n}\n"
          "const QMimeData *held(QClipboard *clipboard) { return clipboard->mimeData(QClipboard::Selection); }\n"
          "void copy(const QString &text) { QGuiApplication::clipboard()->setText(text); }\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  clipboard(u"app/notes/Paste.cpp:3"_s, u"QClipboard::text()"_s),
                  clipboard(u"app/notes/Paste.cpp:5"_s, u"QClipboard::mimeData()"_s),
                  child(u"app/tools/Run.cpp:3"_s, u"waitForStarted()"_s),
                  child(u"app/tools/Run.cpp:4"_s, u"waitForFinished()"_s),
                  child(u"app/tools/Run.cpp:5"_s, u"system()"_s),
                  child(u"app/tools/Run.cpp:6"_s, u"QProcess::execute()"_s),
                  waits(u"platform/lock/GLibLock.cpp:3"_s, u"g_bus_get_sync()"_s, library),
                  dbus(u"platform/lock/GLibLock.cpp:4"_s, u"sd_bus_call_method()"_s),
                  dbus(u"platform/lock/GLibLock.cpp:5"_s, u"QDBusConnection::connectToBus()"_s),
                  waits(u"platform/lock/GLibLock.cpp:7"_s, u"g_dbus_connection_call_sync()"_s, library),
                  dbus(u"platform/lock/Lock.cpp:4"_s, u"QDBus::Block"_s),
                  dbus(u"platform/lock/Lock.cpp:4"_s, u"call()"_s),
                  dbus(u"platform/lock/Lock.cpp:5"_s, u"QDBusInterface"_s),
                  dbus(u"platform/lock/Lock.cpp:6"_s, u"isServiceRegistered()"_s),
                  dbus(u"platform/lock/Lock.cpp:7"_s, u"QDBusReply"_s),
                  dbus(u"platform/lock/Lock.cpp:7"_s, u"call()"_s),
              }));
}

// The waits that passed the check when it knew only of D-Bus and children, on the user-interface thread: each is
// named, and what only looks like one (a member named sleep, a future awaited, a file never read) passes.
TEST_F(WaitingCallsTest, EveryFamilyOfWaitIsNamedWhereverItStands)
{
    write(u"allowed.txt"_s, "# none\n");
    write(u"app/settings/Keyring.cpp"_s,
          "#include <QtDBus/QDBusConnection>\n"
          "QString stored(QDBusConnection bus, QDBusMessage ask)\n{\n"
          "    QEventLoop loop;\n"
          "    QDBusPendingCallWatcher watcher(bus.asyncCall(ask));\n"
          "    loop.exec();\n"
          "    return QString::fromUtf8(secret_password_lookup_sync(&schema, nullptr, &error, nullptr));\n}\n");
    write(u"app/readaloud/Voice.cpp"_s,
          "void open()\n{\n    SPDConnection *c = spd_open(\"quorvel\", nullptr, nullptr, SPD_MODE_SINGLE);\n}\n");
    write(u"core/editing/Store.cpp"_s,
          "#include <QtCore/QSettings>\n"
          "QByteArray read(const QString &path, QSettings &settings, int fd)\n{\n"
          "    QFile file(path);\n"
          "    file.open(QIODevice::ReadOnly);\n"
          "    const QByteArray bytes = file.readAll();\n"
          "    ::fsync(fd);\n"
          "    settings.sync();\n"
          "    return bytes;\n}\n");
    write(u"core/support/Work.cpp"_s,
          "#include <QtCore/QThread>\n"
          "int work(QThread *worker)\n{\n"
          "    QFuture<int> counted = QtConcurrent::run(count);\n"
          "    std::future<int> other = std::async(count);\n"
          "    const int a = counted.result();\n"
          "    const int b = other.get();\n"
          "    worker->wait();\n"
          "    worker->wait(500);\n"
          "    QThread::msleep(20);\n"
          "    const QHostInfo host = QHostInfo::fromName(u\"example.org\"_s);\n"
          "    const int c = co_await counted;\n"
          "    return a + b + c;\n}\n");
    write(u"core/support/Clock.h"_s, "class Clock\n{\n    virtual QCoro::Task<> sleep(Duration duration) = 0;\n};\n");
    // Unlike QThread::wait(500), a bound does not excuse these: wait_for() and tryAcquire(1, 500)
    // are both named. Only tryAcquire() without a timeout passes, since it returns at once whether
    // or not it got the semaphore.
    write(u"core/support/Signals.cpp"_s,
          "#include <QtCore/QSemaphore>\n#include <condition_variable>\n"
          "void signalled(QWaitCondition &idle, QMutex &mutex, std::condition_variable &changed, QSemaphore &ready)\n{\n"
          "    idle.wait(&mutex);\n"
          "    std::unique_lock lock(m);\n"
          "    changed.wait_for(lock, bound, [] { return true; });\n"
          "    ready.acquire();\n"
          "    ready.tryAcquire(1, 500);\n"
          "    ready.tryAcquire();\n}\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  waits(u"app/readaloud/Voice.cpp:3"_s, u"spd_open()"_s, library),
                  waits(u"app/settings/Keyring.cpp:4"_s, u"QEventLoop"_s, loop),
                  waits(u"app/settings/Keyring.cpp:7"_s, u"secret_password_lookup_sync()"_s, library),
                  waits(u"core/editing/Store.cpp:6"_s, u"QFile::readAll()"_s, disk),
                  waits(u"core/editing/Store.cpp:7"_s, u"fsync()"_s, disk),
                  waits(u"core/editing/Store.cpp:8"_s, u"QSettings::sync()"_s, disk),
                  waits(u"core/support/Signals.cpp:5"_s, u"QWaitCondition::wait()"_s, thread),
                  waits(u"core/support/Signals.cpp:7"_s, u"std::condition_variable::wait_for()"_s, thread),
                  waits(u"core/support/Signals.cpp:8"_s, u"QSemaphore::acquire()"_s, thread),
                  waits(u"core/support/Signals.cpp:9"_s, u"QSemaphore::tryAcquire()"_s, thread),
                  waits(u"core/support/Work.cpp:6"_s, u"QFuture::result()"_s, thread),
                  waits(u"core/support/Work.cpp:7"_s, u"std::future::get()"_s, thread),
                  waits(u"core/support/Work.cpp:8"_s, u"QThread::wait()"_s, thread),
                  waits(u"core/support/Work.cpp:10"_s, u"QThread::msleep()"_s, sleep),
                  waits(u"core/support/Work.cpp:11"_s, u"QHostInfo::fromName()"_s, name),
              }));
}

// The disk reached through what reads and writes a file: a stream, a reader or writer over one, a save or lock
// file, an image or a settings file of a path, and the file system's changes and listings. A stream over memory,
// an image written to a buffer and a file only looked at pass.
TEST_F(WaitingCallsTest, AFileReadOrWrittenThroughAnyStreamOrReaderIsNamed)
{
    write(u"allowed.txt"_s, "# none\n");
    write(u"app/links/Handlers.cpp"_s,
          "bool handled(const QString &path)\n{\n"
          "    QFile file(path);\n"
          "    QTextStream lines(&file);\n"
          "    while (!lines.atEnd())\n"
          "        if (lines.readLine() == u\"x\"_s) return true;\n"
          "    QByteArray held;\n"
          "    QTextStream memory(&held);\n"
          "    memory << u\"no file\"_s;\n"
          "    QDataStream record;\n"
          "    record.setDevice(&file);\n"
          "    record << 1;\n"
          "    QXmlStreamReader xml(&file);\n"
          "    xml.readNext();\n"
          "    return QFileInfo::exists(path);\n}\n");
    // A QSaveFile's calls are reported under QFile's name, as the expected QFile::write() and
    // QFile::commit() show. QSettings and QDirIterator are named at their construction, with no
    // later call needed.
    write(u"core/store/Save.cpp"_s,
          "void save(const QString &path, const QByteArray &bytes)\n{\n"
          "    QSaveFile out(path);\n"
          "    out.write(bytes);\n"
          "    out.commit();\n"
          "    QLockFile lock(path + u\".lock\"_s);\n"
          "    lock.tryLock(100);\n"
          "    QSettings settings(path, QSettings::IniFormat);\n"
          "    QFile::rename(path, path + u\"~\"_s);\n"
          "    QDir().mkpath(path);\n"
          "    QDir folder(path);\n"
          "    folder.removeRecursively();\n"
          "    const QStringList names = folder.entryList(QDir::Files);\n"
          "    QDirIterator entries(path, QDir::Files);\n}\n");
    write(u"app/icons/Icon.cpp"_s,
          "QString cached(const QIcon &icon, const QString &file, QBuffer &buffer)\n{\n"
          "    QImage image;\n"
          "    image.load(file);\n"
          "    image.save(&buffer, \"PNG\");\n"
          "    QImageReader reader(file);\n"
          "    const QImage read = reader.read();\n"
          "    QImageWriter memory(&buffer, \"jpeg\");\n"
          "    memory.write(read);\n"
          "    return icon.pixmap(52, 52).save(file) ? file : QString();\n}\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  waits(u"app/icons/Icon.cpp:4"_s, u"QImage::load()"_s, disk),
                  waits(u"app/icons/Icon.cpp:7"_s, u"QImageReader::read()"_s, disk),
                  waits(u"app/icons/Icon.cpp:10"_s, u"QImage::save()"_s, disk),
                  waits(u"app/links/Handlers.cpp:5"_s, u"QTextStream::atEnd()"_s, disk),
                  waits(u"app/links/Handlers.cpp:6"_s, u"QTextStream::readLine()"_s, disk),
                  waits(u"app/links/Handlers.cpp:12"_s, u"QDataStream::operator<<"_s, disk),
                  waits(u"app/links/Handlers.cpp:14"_s, u"QXmlStreamReader::readNext()"_s, disk),
                  waits(u"core/store/Save.cpp:4"_s, u"QFile::write()"_s, disk),
                  waits(u"core/store/Save.cpp:5"_s, u"QFile::commit()"_s, disk),
                  waits(u"core/store/Save.cpp:7"_s, u"QLockFile::tryLock()"_s, disk),
                  waits(u"core/store/Save.cpp:8"_s, u"QSettings(path)"_s, disk),
                  waits(u"core/store/Save.cpp:9"_s, u"QFile::rename()"_s, disk),
                  waits(u"core/store/Save.cpp:10"_s, u"QDir::mkpath()"_s, disk),
                  waits(u"core/store/Save.cpp:12"_s, u"QDir::removeRecursively()"_s, disk),
                  waits(u"core/store/Save.cpp:13"_s, u"QDir::entryList()"_s, disk),
                  waits(u"core/store/Save.cpp:14"_s, u"QDirIterator"_s, disk),
              }));
}

// Checks the allowance file itself: a line that cannot be read and a line that matches no call are
// both problems, so neither can linger unnoticed.
TEST_F(WaitingCallsTest, AnAllowanceHoldsWhileItsCallStandsAndFailsOnceGone)
{
    write(u"allowed.txt"_s, "app/tools/Run.cpp:run | waitForFinished() | the pool's own work\n"
                            "app/tools/Gone.cpp:start | waitForStarted() | was here once\n"
                            "app/tools/Run.cpp | waitForFinished() | a line without its function\n"
                            "app/tools/Run.cpp:run | no reason given\n");
    write(u"app/tools/Run.cpp"_s, "void run(QFuture<void> &f) { f.waitForFinished(); }\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  u"allowed.txt:4: is not \"<file>:<function> | <what is called> | <why it does not wait here>\""_s,
                  u"allowed.txt:2: allows app/tools/Gone.cpp:start to call waitForStarted(), which it no longer does: take the line out"_s,
                  u"allowed.txt:3: allows app/tools/Run.cpp to call waitForFinished(), which it no longer does: take the line out"_s,
              }));
}

// An allowance is for the function it names: the same call added to another function of the file (a worker's
// read put back on the user-interface thread) is named, wherever that function's head and body stand.
TEST_F(WaitingCallsTest, AnAllowanceCoversItsOwnFunctionOnly)
{
    // A member function defined in a .cpp file is keyed by its qualified name,
    // Store::readOnWorker. One defined inside the class body is keyed by the class, so the second
    // line says Store and not forTests.
    write(u"allowed.txt"_s, "core/store/Store.cpp:Store::readOnWorker | QFile::readAll() | on a worker\n"
                            "core/store/Store.h:Store | QFile::readAll() | the inline reader of tests\n");
    write(u"core/store/Store.h"_s,
          "class Store final : public QObject\n{\n"
          "    QByteArray forTests(QFile &file) { return file.readAll(); }\n};\n");
    write(u"core/store/Store.cpp"_s,
          "QByteArray Store::readOnWorker(const QString &path) const\n{\n"
          "    QFile file(path);\n"
          "    return file.readAll();\n}\n\n"
          "QCoro::Task<QByteArray>\nStore::shown(const QString &path,\n"
          "             int limit)\n{\n"
          "    const auto read = [&] {\n"
          "        QFile file(path);\n"
          "        return file.readAll();\n"
          "    };\n"
          "    co_return read();\n}\n");
    EXPECT_EQ(problems(), (QStringList{waits(u"core/store/Store.cpp:13"_s, u"QFile::readAll()"_s, disk)}));
}

} // namespace waiting_calls
