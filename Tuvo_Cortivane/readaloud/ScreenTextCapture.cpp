/*
 * Both coroutines finish at once with a `failed` result and a fixed message, so callers simply
 * take their ordinary failure path.
 */
#include "ScreenTextCapture.h"

namespace quorvel {

QCoro::Task<ScreenCaptureResult> UnavailableScreenTextCapture::capture()
{
    co_return ScreenCaptureResult{ScreenCaptureResult::Kind::failed, {}, QStringLiteral("not available yet")};
}

QCoro::Task<TextRecognitionResult> UnavailableScreenTextCapture::recognize(QString)
{
    co_return TextRecognitionResult{TextRecognitionResult::Kind::failed, {}, QStringLiteral("not available yet")};
}

} // namespace quorvel
