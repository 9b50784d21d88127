#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

// The outcome of one screen-area capture.
struct ScreenCaptureResult
{
    enum class Kind {
        image,        // `file` was written; the caller deletes it
        failed,       // the screenshot tool could not be started; `message` says why
        cancelled,    // no image (Escape, nothing written); no file left behind
        noPermission, // screenshots are not allowed; nothing was started
        unavailable,  // this desktop offers no way to take one (no screenshot portal); nothing was started
    };
    Kind kind = Kind::cancelled;
    QString file;
    QString message;
};

// The outcome of reading one captured image.
struct TextRecognitionResult
{
    enum class Kind {
        text,      // `text`: the lines in reading order, never empty
        failed,    // recognition threw; `message` says why
        noText,    // nothing readable found
        unreadable // the file is not an image
    };
    Kind kind = Kind::noText;
    QString text;
    QString message;
};

// Lets the user drag out a screen area and reads the text in it. UI thread; recognition runs off it.
class ScreenTextCapture
{
public:
    virtual ~ScreenTextCapture() = default;
    virtual QCoro::Task<ScreenCaptureResult> capture() = 0;
    virtual QCoro::Task<TextRecognitionResult> recognize(QString file) = 0;
    // Whether other programs' windows can be seen; none when it cannot tell.
    virtual std::optional<bool> windowProbeAllows() = 0;
};

// Until the desktop's capture is built: every capture fails with "not available yet".
class UnavailableScreenTextCapture final : public ScreenTextCapture
{
public:
    QCoro::Task<ScreenCaptureResult> capture() override;
    QCoro::Task<TextRecognitionResult> recognize(QString file) override;
    std::optional<bool> windowProbeAllows() override { return std::nullopt; }
};

} // namespace quorvel
