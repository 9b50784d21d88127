/*
 * Stands in for a voice; the text is recorded before the pause, so requests that fail or are still
 * waiting are already listed.
 */
#include "DemoTextToSpeech.h"

#include "support/Clock.h"

namespace quorvel {

DemoTextToSpeech::DemoTextToSpeech(Clock &clock)
    : m_clock(clock)
{
}

QCoro::Task<QByteArray> DemoTextToSpeech::synthesize(QString text, QString)
{
    texts.append(text);
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    if (failure)
        std::rethrow_exception(failure);
    co_return QByteArrayLiteral("ID3 demo");
}

} // namespace quorvel
