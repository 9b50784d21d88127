// The line another launch hands over through the single-instance socket, arriving in pieces: a message
// is non-empty UTF-8 of at most maxMessageBytes, exactly the bytes before the first line feed, and a
// connection that sends more than that without a line feed is refused.

#include "FuzzSupport.h"
#include "links/SingleInstance.h"

#include <QtCore/QBuffer>

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how much arrives per read; the socket's buffer holds everything so far.
    const qsizetype piece = qsizetype(data[0]) * 37 + 1;
    const QByteArray sent = fuzz::bytes(data + 1, size - 1);
    using State = SingleInstance::ReceivedLine::State;
    for (qsizetype arrived = std::min(piece, sent.size());; arrived = std::min(arrived + piece, sent.size())) {
        QByteArray buffered = sent.left(arrived);
        QBuffer device(&buffered);
        FUZZ_CHECK(device.open(QIODevice::ReadOnly));
        const SingleInstance::ReceivedLine line = SingleInstance::readLine(device);
        const qsizetype feed = buffered.indexOf('\n');
        switch (line.state) {
        case State::incomplete:
            FUZZ_CHECK(feed < 0 && arrived <= SingleInstance::maxMessageBytes);
            break;
        case State::tooLong:
            FUZZ_CHECK(feed < 0 ? arrived > SingleInstance::maxMessageBytes : feed > SingleInstance::maxMessageBytes);
            return 0;
        case State::ignored:
            FUZZ_CHECK(feed >= 0 && feed <= SingleInstance::maxMessageBytes);
            return 0;
        case State::message:
            FUZZ_CHECK(feed > 0 && feed <= SingleInstance::maxMessageBytes);
            FUZZ_CHECK(line.message.toUtf8() == buffered.left(feed));
            return 0;
        }
        if (arrived == sent.size())
            return 0;
    }
}
