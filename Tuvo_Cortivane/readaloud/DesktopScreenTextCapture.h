#pragma once

#include "ScreenTextCapture.h"

#include <QtCore/QStringList>

#include <memory>

class QProcess;

namespace quorvel {

// The Linux capture: the first installed of maim, gnome-screenshot and spectacle lets the user drag out an area
// into a private folder; Tesseract reads it on a worker thread.
class DesktopScreenTextCapture final : public ScreenTextCapture
{
public:
    struct Setup
    {
        // A private (0700) folder for the captures; made when missing.
        QString folder;
        // Where the tools are looked for; empty for PATH.
        QStringList searchPaths;
    };

    explicit DesktopScreenTextCapture(Setup setup);
    ~DesktopScreenTextCapture() override;
    static Setup appSetup();

    QCoro::Task<ScreenCaptureResult> capture() override;
    QCoro::Task<TextRecognitionResult> recognize(QString file) override;
    // X11: whether another program's named window is listed; Wayland hides the list, so none.
    std::optional<bool> windowProbeAllows() override;
    // Ends a capture under way: its tool is killed and it answers `cancelled`.
    void cancel();

    // Runs on any thread.
    static TextRecognitionResult recognizeImage(const QString &file, const QStringList &uiLanguages);

private:
    Setup m_setup;
    std::shared_ptr<QProcess> m_running;
};

} // namespace quorvel
