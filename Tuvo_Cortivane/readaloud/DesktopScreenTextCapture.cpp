/*
 * Takes a picture of a screen area the user picks and, as a separate step, turns that picture into
 * text. capture() goes through the portal or an installed tool, and once either has finished,
 * kept() judges the outcome by the file on disk. recognize() then passes a file's path to
 * recognizeImage on a worker thread, which uses no member state. m_running and m_portal point at
 * the capture under way, so that cancel(), which the destructor also calls, can end it.
 */
#include "DesktopScreenTextCapture.h"

#include "processes/ChildProgram.h"
#include "processes/ChildPrograms.h"
#include "support/Clock.h"
#include "support/OffThread.h"

#include "ScreenTextOrder.h"
#include "ScreenshotPortal.h"
#include "ScreenWindowProbe.h"
#include "OcrLibraries.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>


#include <csignal>

#include <memory>
#include <string>
#include <vector>


namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(screenCaptureLog, "quorvel.readaloud.capture")

struct ScreenCaptureTool
{
    QString program;
    QStringList arguments; // the file's path follows
};

// The order is the order of preference. The capture's path is appended last, so where a tool names
// its output through an option, that option has to close the list, as -f and -o do here; maim
// takes the path as a plain argument.
const QList<ScreenCaptureTool> screenCaptureTools{
    {QStringLiteral("maim"), {QStringLiteral("-s"), QStringLiteral("-u")}},
    {QStringLiteral("gnome-screenshot"), {QStringLiteral("-a"), QStringLiteral("-f")}},
    {QStringLiteral("spectacle"), {QStringLiteral("-r"), QStringLiteral("-b"), QStringLiteral("-n"), QStringLiteral("-o")}},
};

// The first of the tools that is installed, with its program's path in `program`.
std::optional<ScreenCaptureTool> installedScreenCaptureTool(const QStringList &searchPaths, QString &program)
{
    for (const ScreenCaptureTool &candidate : screenCaptureTools) {
        program = QStandardPaths::findExecutable(candidate.program, searchPaths);
        if (!program.isEmpty())
            return candidate;
    }
    return std::nullopt;
}

// Tesseract names languages by ISO 639-2/T codes (deu, fra); English is always read.
std::string screenCaptureLanguages(const ocr::Functions &ocr, const TessBaseAPI *api, const QStringList &uiLanguages)
{
    std::vector<std::string> installed;
    // The array ends with a null pointer and belongs to the caller, so it is freed once the names
    // are copied.
    if (char **names = ocr.TessBaseAPIGetAvailableLanguagesAsVector(api)) {
        for (char **name = names; *name; ++name)
            installed.emplace_back(*name);
        ocr.TessDeleteTextArray(names);
    }
    std::string languages = "eng";
    // With German data installed, the UI languages de-DE, en-US, de give "eng+deu": de-DE adds
    // deu, en-US maps to eng and is skipped, and the second German entry is already in the string.
    // Languages without installed data are left out, since asking Tesseract for missing data is of
    // no use. The substring test is enough because the codes have three letters and are parted by
    // "+".
    for (const QString &name : uiLanguages) {
        const QLocale locale(name);
        const std::string code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T).toStdString();
        if (code.empty() || code == "eng" || languages.find(code) != std::string::npos)
            continue;
        if (std::find(installed.begin(), installed.end(), code) != installed.end())
            languages += "+" + code;
    }
    return languages;
}

} // namespace

DesktopScreenTextCapture::DesktopScreenTextCapture(Setup setup)
    : m_setup(std::move(setup))
{
}

DesktopScreenTextCapture::~DesktopScreenTextCapture()
{
    cancel();
}

DesktopScreenTextCapture::Setup DesktopScreenTextCapture::appSetup()
{
    // The runtime folder belongs to the user's session; the temporary folder stands in when the
    // platform names none.
    QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty())
        root = QDir::tempPath();
    Setup setup{QDir(root).filePath(QStringLiteral("read-aloud-capture")), {}};
    // An empty WAYLAND_DISPLAY counts the same as an unset one, and both mean X11 here.
    // windowProbeAllows uses the same test.
    setup.usePortal = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return setup;
}

// No value means that the window list could not be read, which callers must keep apart from false.
// The process id passed on lets the verdict tell this app's own windows from those of others.
std::optional<bool> DesktopScreenTextCapture::windowProbeAllows()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    const auto windows = x11ClientWindows();
    if (!windows)
        return std::nullopt;
    return windowProbeVerdict(*windows, QCoreApplication::applicationPid());
}

bool DesktopScreenTextCapture::asksNoPermission() const
{
    return !m_setup.usePortal;
}

// With the portal this is true without asking the bus. A desktop that has no portal shows up
// later, when captureWithPortal answers `unavailable`.
bool DesktopScreenTextCapture::canCapture() const
{
    QString program;
    return m_setup.usePortal || installedScreenCaptureTool(m_setup.searchPaths, program).has_value();
}

void DesktopScreenTextCapture::cancel()
{
    // The tool and whatever it started (a portal helper, a selection overlay).
    if (m_running && m_running->isRunning())
        m_running->end();
    // The portal object lives in captureWithPortal's coroutine and goes when that ends; the
    // QPointer is null from then on, so a late cancel() passes over it.
    if (m_portal)
        m_portal->close();
}

// Permissions are set at each call, so a folder that already existed with wider access is narrowed
// as well. The file is only named here, not created; the random UUID keeps captures apart.
QString DesktopScreenTextCapture::newCaptureFile() const
{
    // Captures hold whatever was on screen: only the user may read them.
    if (!QDir().mkpath(m_setup.folder)
        || !QFile::setPermissions(m_setup.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return QDir(m_setup.folder)
        .filePath(QStringLiteral("read-aloud-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png"));
}

// The file decides the result, while the source, the exit code and the time are only logged.
ScreenCaptureResult DesktopScreenTextCapture::kept(const QString &file, const QString &source, int exitCode,
                                                   qint64 elapsedMs)
{
    const QFileInfo info(file);
    // -1 stands for no file and 0 for an empty one. The log tells them apart as "none" and "0
    // bytes".
    const qint64 size = info.exists() ? info.size() : -1;
    qCInfo(screenCaptureLog).noquote()
        << QStringLiteral("select-area: %1 exited %2 after %3 (includes the drag), file %4")
               .arg(source)
               .arg(exitCode)
               .arg(QString::asprintf("%.2fs", elapsedMs / 1000.0))
               .arg(size < 0 ? QStringLiteral("none") : QString::number(size) + QStringLiteral(" bytes"));
    // A tool that exits with 1 and writes nothing gives size -1 and so `cancelled`, and an empty
    // file ends the same way. Removing a file that does not exist merely returns false.
    if (size <= 0) {
        QFile::remove(file);
        return ScreenCaptureResult{ScreenCaptureResult::Kind::cancelled, {}, {}};
    }
    return ScreenCaptureResult{ScreenCaptureResult::Kind::image, file, {}};
}

QCoro::Task<ScreenCaptureResult> DesktopScreenTextCapture::captureWithPortal()
{
    const QString file = newCaptureFile();
    if (file.isEmpty())
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {}, QStringLiteral("the capture folder cannot be made")};
    QElapsedTimer started;
    started.start();
    const QDBusConnection bus = m_setup.portalConnection.isEmpty() ? QDBusConnection::sessionBus()
                                                                   : QDBusConnection(m_setup.portalConnection);
    auto portal = std::make_unique<ScreenshotPortal>(bus);
    // Set before the await, so cancel() can reach the portal while the user is still choosing. The
    // local unique_ptr stays the owner.
    m_portal = portal.get();
    const ScreenshotPortal::Answer answer = co_await portal->take();
    // Every answer but a picture returns from inside the switch, so the code after it can count on
    // answer.file. A refusal (`ended`) is reported as `noPermission`, apart from the user's own
    // cancelling.
    switch (answer.kind) {
    case ScreenshotPortal::Answer::Kind::failed:
        // The bus's own words go to the log; the window says what happened.
        qCWarning(screenCaptureLog) << "select-area: the screenshot portal could not be asked:" << answer.message;
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {},
                                      QStringLiteral("the desktop's screenshot portal didn't answer")};
    case ScreenshotPortal::Answer::Kind::missing:
        qCWarning(screenCaptureLog) << "select-area: this desktop has no screenshot portal";
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::unavailable, {}, answer.message};
    case ScreenshotPortal::Answer::Kind::cancelled:
        qCInfo(screenCaptureLog) << "select-area: the screenshot was cancelled";
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::cancelled, {}, {}};
    case ScreenshotPortal::Answer::Kind::ended:
        qCInfo(screenCaptureLog) << "select-area: the screenshot portal refused";
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::noPermission, {}, {}};
    case ScreenshotPortal::Answer::Kind::picture:
        break;
    }
    // The portal leaves its picture among the user's own; a capture lives only in the private folder. That folder
    // is often on another file system (the runtime folder), where a rename copies the few megabytes: on a worker.
    co_await runOffThread([from = answer.file, file] {
        // The source is removed only after a copy that succeeded, so a failed move does not cost
        // the user the picture.
        if (!QFile::rename(from, file) && QFile::copy(from, file))
            QFile::remove(from);
    });
    // The portal has no exit code; the 0 is just for the log.
    co_return kept(file, QStringLiteral("the screenshot portal"), 0, started.elapsed());
}

QCoro::Task<ScreenCaptureResult> DesktopScreenTextCapture::capture()
{
    if (m_setup.usePortal)
        co_return co_await captureWithPortal();
    QString program;
    const std::optional<ScreenCaptureTool> tool = installedScreenCaptureTool(m_setup.searchPaths, program);
    if (!tool) {
        qCWarning(screenCaptureLog) << "select-area: no screenshot tool installed";
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {},
                                      QStringLiteral("no screenshot tool: install maim, gnome-screenshot or spectacle")};
    }
    // Asked for after the tool lookup, so a desktop without a tool gets no capture folder.
    const QString file = newCaptureFile();
    if (file.isEmpty())
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {}, QStringLiteral("the capture folder cannot be made")};
    QElapsedTimer started;
    started.start();

    // Nothing it prints is needed: both streams go to the null device.
    auto running = std::make_shared<ChildProgram>(tool->program, ChildProgram::Bounds{}, Clock::system(), ChildPrograms::shared());
    // Lets cancel() reach the tool, while the local shared_ptr keeps it alive across the awaits.
    // Below, the member is cleared only if it still points at this run: another capture may have
    // put its own there in the meantime, and clearing that would leave it out of cancel()'s reach.
    m_running = running;
    running->process().setProgram(program);
    running->process().setArguments(tool->arguments + QStringList{file});
    // Awaited: the UI thread goes on while the tool's start is confirmed.
    if (const std::optional<QString> failure = co_await running->start(std::chrono::seconds(10))) {
        qCWarning(screenCaptureLog) << "select-area:" << tool->program << "failed to launch:" << *failure;
        if (m_running == running)
            m_running.reset();
        co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {}, *failure};
    }
    const ChildProgram::Result result = co_await running->finish(std::nullopt);
    if (m_running == running)
        m_running.reset();

    // A tool that died may have left half a picture. With the file gone, kept() finds no file and
    // answers `cancelled` instead of passing on a damaged image.
    if (result.crashed)
        QFile::remove(file);
    co_return kept(file, tool->program, result.exitCode, started.elapsed());
}

QCoro::Task<TextRecognitionResult> DesktopScreenTextCapture::recognize(QString file)
{
    // Read before the worker starts and captured by value with the path, so the worker needs
    // nothing from this object.
    const QStringList languages = QLocale::system().uiLanguages();
    co_return co_await resultInALaterTurn(
        QtConcurrent::run([file, languages] { return recognizeImage(file, languages); }));
}

// Works in two rounds: a first Tesseract instance is asked which languages are installed, then a
// second one reads the picture with those the user's interface names. `image` is a raw pointer, so
// each return after a successful pixRead has to destroy it, while the instances, the iterator and
// the line texts free themselves through their unique_ptr deleters.
TextRecognitionResult DesktopScreenTextCapture::recognizeImage(const QString &file, const QStringList &uiLanguages)
{
    QElapsedTimer timer;
    timer.start();
    // Null when the library could not be loaded. Everything below calls through this table, so the
    // check has to come first.
    const ocr::Functions *ocr = ocr::functions();
    if (!ocr)
        return TextRecognitionResult{TextRecognitionResult::Kind::failed, {},
                                     QStringLiteral("the text recognition library is not installed")};
    Pix *image = ocr->pixRead(QFile::encodeName(file).constData());
    if (!image) {
        qCWarning(screenCaptureLog) << "select-area: capture file could not be decoded";
        return TextRecognitionResult{TextRecognitionResult::Kind::unreadable, {}, {}};
    }
    const qint64 decoded = timer.elapsed();
    const int width = ocr->pixGetWidth(image);
    const int height = ocr->pixGetHeight(image);

    // Tesseract's OpenMP teams spin for their share of the cores: on a busy machine a page took minutes instead of
    // seconds. Letting the runtime size the teams by the load keeps it to seconds.
    ocr->omp_set_dynamic(1);
    std::string languages = "eng";
    {
        // Tesseract lists languages only after an instance has been started, so this one runs with
        // English just for the list. If it does not start, `languages` stays "eng" and the second
        // start below decides whether recognition fails. The block releases it before the second
        // instance is made.
        const std::unique_ptr<TessBaseAPI, decltype(ocr->TessBaseAPIDelete)> probe(ocr->TessBaseAPICreate(),
                                                                                  ocr->TessBaseAPIDelete);
        if (ocr->TessBaseAPIInit3(probe.get(), nullptr, "eng") == 0)
            languages = screenCaptureLanguages(*ocr, probe.get(), uiLanguages);
        ocr->TessBaseAPIEnd(probe.get());
    }

    // Dictionaries off: screen text is full of names and code the word lists would "correct".
    char systemWords[] = "load_system_dawg";
    char frequentWords[] = "load_freq_dawg";
    char off[] = "0";
    char *names[] = {systemWords, frequentWords};
    char *values[] = {off, off};
    const std::unique_ptr<TessBaseAPI, decltype(ocr->TessBaseAPIDelete)> api(ocr->TessBaseAPICreate(),
                                                                            ocr->TessBaseAPIDelete);
    if (ocr->TessBaseAPIInit4(api.get(), nullptr, languages.c_str(), tesseract::OEM_DEFAULT, nullptr, 0, names, values,
                              2, false)
        != 0) {
        ocr->pixDestroy(&image);
        qCWarning(screenCaptureLog) << "select-area: text recognition could not start";
        return TextRecognitionResult{TextRecognitionResult::Kind::failed, {},
                                     QStringLiteral("the text recognition data is not installed")};
    }
    ocr->TessBaseAPISetImage2(api.get(), image);
    QList<RecognizedLine> lines;
    // If recognition fails or gives no iterator, `lines` stays empty and the result is `noText`.
    if (ocr->TessBaseAPIRecognize(api.get(), nullptr) == 0) {
        // The iterator points into the instance's results, so its scope has to close before
        // TessBaseAPIEnd below.
        const std::unique_ptr<TessResultIterator, decltype(ocr->TessResultIteratorDelete)> it(
            ocr->TessBaseAPIGetIterator(api.get()), ocr->TessResultIteratorDelete);
        if (it) {
            // A view of the same iterator, not a second one: it moves along with `it` and must not
            // be freed.
            const TessPageIterator *page = ocr->TessResultIteratorGetPageIteratorConst(it.get());
            do {
                const std::unique_ptr<char, decltype(ocr->TessDeleteText)> text(
                    ocr->TessResultIteratorGetUTF8Text(it.get(), tesseract::RIL_TEXTLINE), ocr->TessDeleteText);
                int left = 0, top = 0, right = 0, bottom = 0;
                // In a do-while loop, continue jumps to the condition, so the iterator still moves
                // on to the next line.
                if (!text || !ocr->TessPageIteratorBoundingBox(page, tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                // Positions are stored as fractions of the picture, with the height counted from
                // the bottom edge up, while Tesseract counts down from the top. In a picture of
                // 1000×500, a line with left 100 and bottom 450 gets 0.1 and (500 - 450) / 500 =
                // 0.1. std::max keeps a zero size from dividing by zero.
                lines.append(RecognizedLine{QString::fromUtf8(text.get()), double(left) / std::max(width, 1),
                                            double(height - bottom) / std::max(height, 1)});
            } while (ocr->TessResultIteratorNext(it.get(), tesseract::RIL_TEXTLINE));
        }
    }
    ocr->TessBaseAPIEnd(api.get());
    ocr->pixDestroy(&image);
    const QString text = inReadingOrder(lines);
    // The OCR time is all that came after decoding, language lookup and ordering included: 120 ms
    // at `decoded` and 2620 ms now print as 0.12s and 2.50s.
    qCInfo(screenCaptureLog).noquote()
        << QString::asprintf("select-area: decode %.2fs (%d×%d px), OCR %.2fs (%lld lines, %lld chars)",
                             decoded / 1000.0, width, height, (timer.elapsed() - decoded) / 1000.0,
                             static_cast<long long>(lines.size()), static_cast<long long>(text.size()));
    if (text.isEmpty())
        return TextRecognitionResult{TextRecognitionResult::Kind::noText, {}, {}};
    return TextRecognitionResult{TextRecognitionResult::Kind::text, text, {}};
}

} // namespace quorvel
