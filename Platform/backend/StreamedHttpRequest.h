#pragma once

#include "BackendRequest.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class Clock;
class ClockTimer;

// A plain HTTP request whose reply is read while it arrives (a server-sent event stream): first the head,
// then the body's bytes as each network read delivers them. The time limit counts silence only: every
// arriving byte restarts it. Failures throw BackendError with a transport kind; destroying the reader
// aborts the request.
class StreamedHttpReply : public QObject
{
    Q_OBJECT

public:
    ~StreamedHttpReply() override;

    // Sends the request; throws invalidRequest for an unusable address.
    static std::unique_ptr<StreamedHttpReply> send(QNetworkAccessManager *network, Clock *clock, const QUrl &url,
                                                   const QByteArray &method, const HeaderList &headers,
                                                   const QByteArray &body, std::chrono::milliseconds silenceLimit);
    // Waits for the reply's head. Error statuses come back as replies.
    QCoro::Task<> head();

    int status() const { return m_status; }
    const HeaderList &headers() const { return m_headers; }

    // The next bytes of the body; nothing once the body has ended.
    QCoro::Task<std::optional<QByteArray>> read();
    // The rest of the body.
    QCoro::Task<QByteArray> readAll();
    // Ends the request now; a waiting or later read throws `cancelled`.
    void abort();
    // The request on the wire, for those that must end it from elsewhere (null once it is gone).
    QNetworkReply *networkReply() const { return m_reply; }

Q_SIGNALS:
    void changed();

private:
    StreamedHttpReply(QNetworkReply *reply, Clock &clock, std::chrono::milliseconds silenceLimit);
    void restartSilenceTimer();
    QCoro::Task<bool> waitForChange();
    [[noreturn]] void throwTransportFailure() const;
    bool headArrived() const;

    QPointer<QNetworkReply> m_reply;
    Clock &m_clock;
    std::chrono::milliseconds m_silenceLimit;
    std::unique_ptr<ClockTimer> m_silence;
    bool m_timedOut = false;
    int m_status = 0;
    HeaderList m_headers;
};

} // namespace quorvel
