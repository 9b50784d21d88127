// Two programs of a Wayland session, by the first argument. "other": a plain focused window standing for the
// program in front, printing "active 1"/"active 0" as it gains and loses the keyboard and "key <text>" per key.
// "dictation": the app's dictation card over a real coordinator with a scripted recorder and transcription and
// the app's own text insertion and notifications; "toggle" on standard input presses the dictation key, and it
// prints "phase <n>" at each phase, "panel exposed" once its card is on screen and "notice <title>" for each
// notice said in its place.
#include "DictationHUDController.h"
#include "HudNotice.h"
#include "TextInsertionService.h"
#include "dictation/DictationCoordinator.h"
#include "support/Clock.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/QmlModulePlugins.h"

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class OtherProgram final : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x2e7d32)); }
    void keyPressEvent(QKeyEvent *event) override { say(QStringLiteral("key ") + event->text()); }
    void focusInEvent(QFocusEvent *) override { say(QStringLiteral("active 1")); }
    void focusOutEvent(QFocusEvent *) override { say(QStringLiteral("active 0")); }
};

class ScriptedRecorder final : public quorvel::DictationRecorder
{
public:
    QCoro::Task<> startRecording() override { co_return; }
    QCoro::Task<QString> stopRecording() override { co_return QString(); }
    void cancelRecording() override {}
    double recordingDuration() const override { return 3; }
    QString currentFile() const override { return {}; }
    bool isPermissionDenied(std::exception_ptr) const override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    using namespace quorvel;
    QGuiApplication app(argc, argv);
    if (QCoreApplication::arguments().value(1) == QLatin1String("other")) {
        OtherProgram window;
        window.setTitle(QStringLiteral("Other program"));
        window.resize(480, 320);
        window.show();
        return app.exec();
    }

    QQmlEngine engine;
    ScriptedRecorder recorder;
    DictationCoordinator coordinator;
    DictationHUDController hud(DictationHUDController::Setup{
        .engine = &engine,
        .coordinator = &coordinator,
        .systemWideKeys = [] { return false; },
        .islandVisible = [] { return false; },
        .copiedPasteChord = [] { return TextInsertionService::shared().copiedPasteChord(); },
        .notify =
            [](const QString &title, const QString &body) {
                say(QStringLiteral("notice ") + title);
                HudNotice::post(QStringLiteral("dictation-hud"), title, body);
            },
    });
    DictationCoordinator::Services services;
    services.recorder = &recorder;
    services.clock = &Clock::system();
    services.isAuthenticated = [] { return true; };
    services.transcribe = [](DictationService::Upload) -> QCoro::Task<DictationResult> {
        DictationResult result;
        result.rawText = result.text = QStringLiteral("words from the test");
        co_return result;
    };
    services.insert = [](QString text, std::optional<qint32> pid, bool keep) {
        return TextInsertionService::shared().insert(std::move(text), pid, keep);
    };
    services.currentUserId = [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-4333-8444-555555555555")); };
    services.sessionIsMissing = []() -> QCoro::Task<bool> { co_return false; };
    services.presentHUD = [&] { hud.show(); };
    services.hideHUD = [&] { hud.hide(); };
    coordinator.configure(std::move(services));
    QObject::connect(&coordinator, &DictationCoordinator::phaseChanged, &app,
                     [&] { say(QStringLiteral("phase %1").arg(int(coordinator.phase()))); });
    bool exposed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!exposed && hud.panel() && hud.panel()->isExposed()) {
            exposed = true;
            say(QStringLiteral("panel exposed"));
        }
    });
    watch.start(20);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            hud.shutDown();
            QCoreApplication::quit();
            return;
        }
        if (line == "toggle")
            coordinator.toggle();
    });
    return app.exec();
}
