#pragma once

#include "ReadAloudCoordinator.h"
#include "ScreenTextCapture.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QImage;

namespace quorvel {

class Clock;
class NaturalSpeechEngine;

// The record of one long read: unit starts in order, buffering waits, the finish and a failure.
struct ReadAloudCoordinator::ProbeLog
{
    QList<int> units;
    bool finished = false;
    std::optional<QString> failure;
    QList<double> waits; // seconds
    std::optional<std::chrono::milliseconds> waitStarted;

    void unitStarted(int index) { units.append(index); }
    void bufferingChanged(bool buffering, std::chrono::milliseconds now);
};

// The read-aloud probes of "--demo-read-aloud <mode>": each drives the real panel, text recognition, natural voice
// or speech service once and writes a plain-text report into the snapshots folder. UI thread.
namespace ReadAloudProbes {

struct Setup
{
    Clock *clock = nullptr;
    // Where the reports and voice samples go ($XDG_DATA_HOME/Quorvel/snapshots in the app); made when missing.
    QString reportFolder;
    // A private folder for the recognition test page.
    QString scratchFolder;
    // The speech service with its default reading instructions.
    std::function<QCoro::Task<QByteArray>(QString text, QString voice)> synthesize;
    std::function<QString()> naturalVoice;
    // A natural engine of the probe's own, asking `naturalVoice` for its voice.
    std::function<std::unique_ptr<NaturalSpeechEngine>()> makeNatural;
    // Runs on a worker thread.
    std::function<TextRecognitionResult(const QString &file)> recognizeImage;
    std::function<std::optional<bool>()> windowProbe;
    // Whether screenshots need no asking at all (an X11 session).
    std::function<bool()> preflight;
    // The panel window's frame, none when it is not made; the screens' available areas. Qt coordinates (y down).
    std::function<std::optional<QRectF>()> panelFrame;
    std::function<QList<QRectF>()> screens;
};

// The app's: the snapshots folder, the shared speech service, Tesseract, the panel window and the screens.
Setup appSetup();

bool isProbe(const QString &mode);
// Starts the probe of `mode` and returns at once; the coordinator is used by "dropdown" only.
void start(const QString &mode, ReadAloudCoordinator *coordinator, Setup setup);

QCoro::Task<> probePanelPlacement(QPointer<ReadAloudCoordinator> coordinator, Setup setup);
QCoro::Task<> probeTextRecognition(Setup setup);
QCoro::Task<> probeLongRead(Setup setup);
QCoro::Task<> probeVoiceSamples(Setup setup);
QCoro::Task<> probeVoiceCheck(Setup setup);

// The placement report's lines; y grows downwards, so "below" is the card's top at or under the button's bottom.
QStringList placementReport(const std::optional<QRectF> &anchor, const std::optional<QRectF> &panelFrame,
                            const QList<QRectF> &screens);
// "nil" or "Optional((x, y, w, h))", each number with at least one decimal.
QString optionalRectText(const std::optional<QRectF> &rect);
QStringList longReadReport(const ReadAloudCoordinator::ProbeLog &log, qsizetype unitCount, double seconds);
// One line of the recognition probe for `label`.
QString recognitionLine(const QString &label, const TextRecognitionResult &result, double seconds);
// The test page: white, the sentence 30 times in 15 px black type, 30 px inside the edges.
QImage recognitionTestPage(qreal devicePixelRatio);

} // namespace ReadAloudProbes

} // namespace quorvel
