/*
 * Runs self-checks of the read-aloud feature and writes each outcome as a text report into the
 * report folder. start maps a mode name to one coroutine and returns without waiting for it. The
 * coroutines do the timed and asynchronous work through the functions and the clock in Setup.
 * Separate functions such as placementReport, longReadReport and recognitionLine turn the results
 * into lines, without touching files or engines. The checks cover panel placement, text
 * recognition, a long reading and speech synthesis.
 */
#include "ReadAloudProbes.h"
#include "ProbeFrame.h"

#include "NaturalSpeechEngine.h"
#include "ReadAloudPanelPlacement.h"
#include "SpeechReader.h"
#include "ai/ReadAloudScript.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"
#include "support/OffThread.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString probeVoiceSampleSentence = QStringLiteral(
    "Hi Maya, quick one before Thursday. Can you send the updated deck and confirm the three o'clock slot? "
    "The client wants the pricing page first.");
const QString probeVoiceCheckSentence = QStringLiteral("Testing the natural reading voice.");
// Ends in a space because recognitionTestPage repeats it back to back.
const QString probeTestPageSentence = QStringLiteral(
    "Promise, progression, payoff. People love to talk about hooks and retention, but good educational content "
    "comes down to three words. ");
const QString probeLongReadText = QStringLiteral(
    "Promise, progression, payoff. People love to talk about hooks, retention and curiosity loops, and all of that "
    "matters, but if you had to boil good educational content down to three words, those are the three. Get them "
    "right, and the rest of the craft has something to stand on.\n\n"
    "The idea comes from fiction. A story makes a promise at the beginning, progresses through it in the middle and "
    "pays it off at the end, and readers feel cheated when any of the three is missing. The same shape holds for a "
    "short clip and for an hour-long lesson alike: say what the viewer will get, move toward it, and then deliver "
    "it.\n\n"
    "Underneath all of it is trust. Trust is how far you believe someone will meet your expectations, based on past "
    "behaviour. Each time someone finishes your video feeling like you delivered what you promised, they trust you a "
    "little more, and they come back. The day you do not deliver, doubt starts creeping in.");

// The read is given up after this time. The clock is looked at once per poll, so the end can be
// noticed up to one poll late.
constexpr auto probeLongReadLimit = 90s;
constexpr auto probeLongReadPoll = 250ms;

// C formatting: a full stop, no grouping, whatever the locale.
QString probeNumber(const char *format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

QString probeBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The start must come from the same clock's monotonic(). The division is done in floating point,
// so 1250 ms gives 1.25.
double probeSeconds(Clock &clock, std::chrono::milliseconds since)
{
    return double((clock.monotonic() - since).count()) / 1000.0;
}

QString probeErrorText(const std::exception_ptr &error)
{
    return describeError(error);
}

} // namespace

// Pairs the start and end of a wait for audio and stores its length in seconds: true at 1000 ms
// and false at 2400 ms append 1.4. A second true restarts the measurement, and a false without a
// preceding true adds nothing.
void ReadAloudCoordinator::ProbeLog::bufferingChanged(bool buffering, std::chrono::milliseconds now)
{
    if (buffering) {
        waitStarted = now;
        return;
    }
    if (waitStarted) {
        waits.append(double((now - *waitStarted).count()) / 1000.0);
        waitStarted.reset();
    }
}

namespace ReadAloudProbes {

// runDemo passes a mode on only when it is listed here, so a new probe needs an entry both here
// and in start.
bool isProbe(const QString &mode)
{
    static const QStringList probes{QStringLiteral("dropdown"), QStringLiteral("ocrcheck"), QStringLiteral("longread"),
                                    QStringLiteral("voicesamples"), QStringLiteral("voicecheck")};
    return probes.contains(mode);
}

// The setup is moved into the coroutine's own parameter, which lives as long as the coroutine
// does; start itself returns long before the work ends. An unknown mode, or dropdown without a
// coordinator, starts nothing.
void start(const QString &mode, ReadAloudCoordinator *coordinator, Setup setup)
{
    const QString tag = QStringLiteral("read-aloud probe");
    // Passed as a QPointer, because the coordinator may be destroyed while the probe sleeps.
    if (mode == QStringLiteral("dropdown") && coordinator)
        fireAndForget(probePanelPlacement(QPointer<ReadAloudCoordinator>(coordinator), std::move(setup)), tag);
    else if (mode == QStringLiteral("ocrcheck"))
        fireAndForget(probeTextRecognition(std::move(setup)), tag);
    else if (mode == QStringLiteral("longread"))
        fireAndForget(probeLongRead(std::move(setup)), tag);
    else if (mode == QStringLiteral("voicesamples"))
        fireAndForget(probeVoiceSamples(std::move(setup)), tag);
    else if (mode == QStringLiteral("voicecheck"))
        fireAndForget(probeVoiceCheck(std::move(setup)), tag);
}

// Gives nil without a rectangle. Otherwise each number is printed in the shortest form that reads
// back the same, with .0 added to whole ones: 10, 20.5, 28, 28 becomes Optional((10.0, 20.5, 28.0,
// 28.0)).
QString optionalRectText(const std::optional<QRectF> &rect)
{
    if (!rect)
        return QStringLiteral("nil");
    const auto number = [](double value) {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        // Numbers in exponent form and non-finite ones are left as they are, since a suffix would
        // spoil them.
        if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(value))
            text += QStringLiteral(".0");
        return text;
    };
    return QStringLiteral("Optional((%1, %2, %3, %4))")
        .arg(number(rect->x()), number(rect->y()), number(rect->width()), number(rect->height()));
}

QStringList placementReport(const std::optional<QRectF> &anchor, const std::optional<QRectF> &panelFrame,
                            const QList<QRectF> &screens)
{
    // Without both rectangles there is nothing to measure, so the report is this single line.
    if (!anchor || !panelFrame)
        return {QStringLiteral("FAIL — no toolbar anchor or no panel (anchor=") + optionalRectText(anchor)
                + QStringLiteral(")")};
    const QRectF button = *anchor;
    const qreal band = ReadAloudPanelPlacement::band;
    // The frame is the whole window; taking the band off each side leaves the visible card, which
    // is what the checks are about.
    const QRectF card = panelFrame->adjusted(band, band, -band, -band);
    const auto rectLine = [](const char *name, const QRectF &rect) {
        return QString::fromLatin1(name) + QStringLiteral("x=") + probeNumber("%.0f", rect.x()) + QStringLiteral(" y=")
               + probeNumber("%.0f", rect.y()) + QStringLiteral(" w=") + probeNumber("%.0f", rect.width())
               + QStringLiteral(" h=") + probeNumber("%.0f", rect.height());
    };
    const double buttonBottom = button.y() + button.height();
    // Touching the button's edge counts as below. The comparison uses the exact values, while the
    // report prints whole numbers. A button at y 40 that is 28 high ends at 68, so a card at 70
    // passes with a gap of 2.
    const bool below = card.y() >= buttonBottom;
    bool onScreen = false;
    for (const QRectF &screen : screens) {
        // One screen must hold the whole card; a card lying across two screens fails.
        if (screen.contains(card)) {
            onScreen = true;
            break;
        }
    }
    QStringList lines{
        rectLine("button   ", button),
        rectLine("card     ", card),
        QStringLiteral("gap below button = ") + probeNumber("%.0f", card.y() - buttonBottom) + QStringLiteral("pt"),
        QStringLiteral("horizontal offset from button centre = ")
            + probeNumber("%.0f", card.center().x() - button.center().x()) + QStringLiteral("pt"),
    };
    if (below && onScreen)
        lines << QStringLiteral("PASS — hangs under the button and fits on screen");
    else
        lines << QStringLiteral("FAIL — below=") + probeBool(below) + QStringLiteral(" onScreen=") + probeBool(onScreen);
    return lines;
}

// Builds three lines: what was played, how long the audio was awaited, and the verdict. It reads
// only the log, so it can be called after the engine has stopped.
QStringList longReadReport(const ReadAloudCoordinator::ProbeLog &log, qsizetype unitCount, double seconds)
{
    QStringList played;
    for (int index : log.units)
        played << QString::number(index);
    QStringList waits;
    for (double wait : log.waits)
        waits << probeNumber("%.1f", wait);
    double worst = 0;
    // Starts at 1 because the first wait is the start-up before any sound, not a gap in the
    // reading. Waits of 1.8, 0.2 and 0.6 give 0.6, and with fewer than two waits the value stays
    // 0.
    for (qsizetype i = 1; i < log.waits.size(); ++i)
        worst = std::max(worst, log.waits.at(i));
    QString second = QStringLiteral("waits=[") + waits.join(QStringLiteral(", ")) + QStringLiteral("] worstGapAfterFirst=")
                     + probeNumber("%.1f", worst) + QStringLiteral("s");
    if (log.failure)
        second += QStringLiteral(" FAILURE=") + *log.failure;
    // A pass needs the finish signal and as many unit starts as there are units. A read cut off by
    // the time limit or a failure has no finish.
    const bool pass = log.finished && log.units.size() == unitCount;
    return {
        QStringLiteral("units=") + QString::number(unitCount) + QStringLiteral(" played=[")
            + played.join(QStringLiteral(", ")) + QStringLiteral("] finished=") + probeBool(log.finished)
            + QStringLiteral(" seconds=") + probeNumber("%.1f", seconds),
        second,
        pass ? QStringLiteral("PASS — every unit played in order") : QStringLiteral("FAIL — the read did not reach the end"),
    };
}

// Gives one line per outcome. The time is printed only where the recognition ran through, with
// text or without; failed and unreadable results leave it out.
QString recognitionLine(const QString &label, const TextRecognitionResult &result, double seconds)
{
    switch (result.kind) {
    // The length and the opening words go through the grapheme helpers, so a character made of
    // several code units is neither counted twice nor cut in half.
    case TextRecognitionResult::Kind::text:
        return label + QStringLiteral(": ") + QString::number(graphemeCount(result.text)) + QStringLiteral(" chars in ")
               + probeNumber("%.2f", seconds) + QStringLiteral("s — starts “") + graphemePrefix(result.text, 40)
               + QStringLiteral("”");
    case TextRecognitionResult::Kind::failed:
        return label + QStringLiteral(": FAILED ") + result.message;
    case TextRecognitionResult::Kind::unreadable:
        return label + QStringLiteral(": UNREADABLE");
    case TextRecognitionResult::Kind::noText:
        // Leaves the switch for the shared return below it.
        break;
    }
    return label + QStringLiteral(": NO TEXT in ") + probeNumber("%.2f", seconds) + QStringLiteral("s");
}

// Draws a page of known text at the given pixel density. At ratio 2 the 1728×1117 points become an
// image of 3456×2234 pixels.
QImage recognitionTestPage(qreal devicePixelRatio)
{
    const QSize points(1728, 1117);
    QImage page(QSize(qRound(points.width() * devicePixelRatio), qRound(points.height() * devicePixelRatio)),
                QImage::Format_RGB32);
    // Set before the painter is made, so the drawing below works in points and the 15 pixel font
    // grows with the density.
    page.setDevicePixelRatio(devicePixelRatio);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font = QGuiApplication::font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(points)).adjusted(30, 30, -30, -30), Qt::TextWordWrap,
                     probeTestPageSentence.repeated(30));
    // Ended before the return, so the image is not handed on while a painter is still active on
    // it.
    painter.end();
    return page;
}

QCoro::Task<> probePanelPlacement(QPointer<ReadAloudCoordinator> coordinator, Setup setup)
{
    // Gives the application time to start and load its toolbar before the chooser is opened.
    co_await setup.clock->sleep(5s);
    if (!coordinator)
        co_return;
    coordinator->showChooserFromToolbar();
    co_await setup.clock->sleep(2s);
    // Checked again after each sleep, since the coordinator can go away during any suspension.
    if (!coordinator)
        co_return;
    // A missing panelFrame function leads to the report's early failure line, and a missing
    // screens function to onScreen=false.
    const std::optional<QRectF> frame = setup.panelFrame ? setup.panelFrame() : std::nullopt;
    const QList<QRectF> screens = setup.screens ? setup.screens() : QList<QRectF>{};
    writeProbeReportIn(setup.reportFolder, placementReport(coordinator->toolbarAnchor(), frame, screens),
                QStringLiteral("dropdown.txt"));
}

QCoro::Task<> probeTextRecognition(Setup setup)
{
    // A fresh UUID in the name keeps runs from overwriting each other's page.
    const QString file = QDir(setup.scratchFolder)
                             .filePath(QStringLiteral("read-aloud-ocrcheck-")
                                       + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                       + QStringLiteral(".png"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Uses the primary screen's density, so the page has as many pixels as a capture of that size
    // would have there; without a screen the ratio is 1.
    const QImage page = recognitionTestPage(screen ? screen->devicePixelRatio() : 1.0);
    // The page stays in a folder only the user can read, like the captures.
    const bool written = !setup.scratchFolder.isEmpty() && QDir().mkpath(setup.scratchFolder)
                         && QFile::setPermissions(setup.scratchFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                         && page.save(file, "PNG");
    if (!written) {
        writeProbeReportIn(setup.reportFolder, {QStringLiteral("FAIL — could not write the test page")},
                    QStringLiteral("ocrcheck.txt"));
        // A failed save may have left part of a file, so it is removed here as well.
        QFile::remove(file);
        co_return;
    }
    QStringList lines{QStringLiteral("test page %1×%2 px").arg(page.width()).arg(page.height())};
    const QStringList labels{QStringLiteral("cold"), QStringLiteral("warm")};
    // The same file is recognised twice and timed separately, so the second line shows how much of
    // the first time was start-up.
    for (const QString &label : labels) {
        const auto started = setup.clock->monotonic();
        // Copied so that the worker's lambda owns the function and the file name and does not
        // reach into the coroutine's frame from another thread.
        auto recognize = setup.recognizeImage;
        // Recognition runs on Qt's thread pool while the coroutine is suspended, so recognizeImage
        // must be callable off the UI thread. The measured time includes waiting for a pool
        // thread.
        const TextRecognitionResult result = co_await resultInALaterTurn(
            QtConcurrent::run([recognize, file] { return recognize(file); }));
        lines << recognitionLine(label, result, probeSeconds(*setup.clock, started));
    }
    const bool preflight = setup.preflight && setup.preflight();
    const std::optional<bool> probe = setup.windowProbe ? setup.windowProbe() : std::nullopt;
    // Keeps three cases apart in the report: true, false, and nil when the probe gave no answer or
    // is not set.
    const auto optionalText = [](std::optional<bool> value) {
        return value ? QStringLiteral("Optional(%1)").arg(probeBool(*value)) : QStringLiteral("nil");
    };
    const bool hasPermission = (setup.preflight && setup.preflight())
                               || (setup.windowProbe && setup.windowProbe().value_or(false));
    lines << QStringLiteral("preflight=") + probeBool(preflight) + QStringLiteral(" windowProbe=") + optionalText(probe)
                 + QStringLiteral(" hasPermission=") + probeBool(hasPermission);
    writeProbeReportIn(setup.reportFolder, lines, QStringLiteral("ocrcheck.txt"));
    QFile::remove(file);
}

// Reads a long text with an engine of its own at volume 0 and records what happens, independent of
// the coordinator and its reader.
QCoro::Task<> probeLongRead(Setup setup)
{
    std::unique_ptr<NaturalSpeechEngine> engine = setup.makeNatural();
    engine->setVolume(0);
    // Shared with the callbacks below, so the log lives as long as any of them may still write to
    // it.
    auto log = std::make_shared<ReadAloudCoordinator::ProbeLog>();
    // The size limits are those of SpeechReader, which keeps the units here in line with its
    // settings.
    const QStringList units = ReadAloudScript::chunks(
        ReadAloudScript::splitSentences(ReadAloudScript::plainText(probeLongReadText)), SpeechReader::unitTarget,
        SpeechReader::unitLimit, 1);
    Clock *clock = setup.clock;
    // The callbacks are set before prepare and play, so no early event is missed.
    engine->onUnitChange = [log](int index) { log->unitStarted(index); };
    engine->onBuffering = [log, clock](bool buffering) { log->bufferingChanged(buffering, clock->monotonic()); };
    engine->onFinish = [log] { log->finished = true; };
    engine->onFailure = [log](const QString &message) { log->failure = message; };

    const auto started = clock->monotonic();
    engine->prepare(units, std::nullopt);
    if (!units.isEmpty())
        engine->play(0, 1.0);
    // The callbacks only write to the log, and this loop polls it. It ends at the finish, at a
    // failure or at the time limit, and in the last case the missing finish makes the report a
    // failure.
    while (!log->finished && !log->failure && clock->monotonic() - started < probeLongReadLimit)
        co_await clock->sleep(probeLongReadPoll);
    // After a timeout the engine is still reading, so it is stopped before the report is written.
    engine->stop();
    writeProbeReportIn(setup.reportFolder, longReadReport(*log, units.size(), probeSeconds(*clock, started)),
                QStringLiteral("longread.txt"));
}

// Has a fixed sentence spoken by four voices and stores each result as an mp3 next to a summary,
// so the voices can be compared by ear.
QCoro::Task<> probeVoiceSamples(Setup setup)
{
    const bool folderReady = !setup.reportFolder.isEmpty() && QDir().mkpath(setup.reportFolder);
    QStringList lines;
    const QStringList voices{QStringLiteral("nova"), QStringLiteral("sage"), QStringLiteral("echo"),
                             QStringLiteral("alloy")};
    for (const QString &voice : voices) {
        // The try sits inside the loop, so a voice that fails gets its own line and the remaining
        // ones are still made.
        try {
            const QByteArray audio = co_await setup.synthesize(probeVoiceSampleSentence, voice);
            if (!folderReady)
                throw QuorvelError(QStringLiteral("the snapshots folder cannot be made"));
            // QSaveFile writes to a temporary file and puts it in place at commit. If writing
            // fails, a sample from an earlier run stays untouched.
            QSaveFile file(QDir(setup.reportFolder).filePath(QStringLiteral("voice-") + voice + QStringLiteral(".mp3")));
            // A short write counts as a failure too, not just an error from open or commit.
            if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size() || !file.commit())
                throw QuorvelError(file.errorString());
            lines << QStringLiteral("OK ") + voice + QStringLiteral(" bytes=") + QString::number(audio.size());
        } catch (...) {
            lines << QStringLiteral("FAIL ") + voice + u' ' + probeErrorText(std::current_exception());
        }
    }
    // Without the folder there is nowhere to put the summary, so the lines are dropped.
    if (folderReady)
        writeProbeReportIn(setup.reportFolder, lines, QStringLiteral("voicesamples.txt"));
}

// Synthesises one short sentence in the currently chosen voice and reports its size and time.
// Success and a failed synthesis both end in a one-line report.
QCoro::Task<> probeVoiceCheck(Setup setup)
{
    const auto started = setup.clock->monotonic();
    const QString voice = setup.naturalVoice();
    QString line;
    try {
        const QByteArray audio = co_await setup.synthesize(probeVoiceCheckSentence, voice);
        line = QStringLiteral("OK voice=") + voice + QStringLiteral(" bytes=") + QString::number(audio.size())
               + QStringLiteral(" seconds=") + probeNumber("%.2f", probeSeconds(*setup.clock, started));
    } catch (...) {
        // Only the line is built in the handler; the report is written once, after it, for both
        // outcomes.
        line = QStringLiteral("FAIL ") + probeErrorText(std::current_exception());
    }
    writeProbeReportIn(setup.reportFolder, {line}, QStringLiteral("voicecheck.txt"));
}

} // namespace ReadAloudProbes

} // namespace quorvel
