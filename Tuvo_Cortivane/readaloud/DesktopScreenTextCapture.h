#pragma once

#include "ScreenTextCapture.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

namespace quorvel {
class ChildProgram;
class ScreenshotPortal;
}

namespace quorvel {

// The Linux capture: on X11 the first installed of maim, gnome-screenshot and spectacle lets the user drag out an
// area into a private folder, on Wayland the desktop portal does and its picture is moved there; Tesseract reads it
// on a worker thread.
class DesktopScreenTextCapture final : public ScreenTextCapture
{
public:
    struct Setup
    {
        // A private (0700) folder for the captures; made when missing.
        QString folder;
        // Where the tools are looked for; empty for PATH.
        QStringList searchPaths;
        // Wayland: the desktop portal takes the picture instead of a tool.
        bool usePortal = false;
        // The named D-Bus connection the portal is asked on; empty for the session bus.
        QString portalConnection;
    };

    explicit DesktopScreenTextCapture(Setup setup);
    ~DesktopScreenTextCapture() override;
    static Setup appSetup();

    QCoro::Task<ScreenCaptureResult> capture() override;
    QCoro::Task<TextRecognitionResult> recognize(QString file) override;
    // X11: whether another program's named window is listed; Wayland hides the list, so none.
    std::optional<bool> windowProbeAllows() override;
    // True where screenshots need no asking (X11); the desktop portal asks the user each time.
    bool asksNoPermission() const;
    // The portal, or on X11 an installed screenshot tool.
    bool canCapture() const;
    // Ends a capture under way: its tool is killed and it answers `cancelled`.
    void cancel();

    // Runs on any thread.
    static TextRecognitionResult recognizeImage(const QString &file, const QStringList &uiLanguages);

private:
    QCoro::Task<ScreenCaptureResult> captureWithPortal();
    // A new file's path in the private folder, made (0700) when missing; empty when it cannot be made.
    QString newCaptureFile() const;
    static ScreenCaptureResult kept(const QString &file, const QString &source, int exitCode, qint64 elapsedMs);

    Setup m_setup;
    std::shared_ptr<ChildProgram> m_running;
    QPointer<ScreenshotPortal> m_portal;
};

// The app's one capture, made on first use.
DesktopScreenTextCapture &appScreenTextCapture();

} // namespace quorvel
