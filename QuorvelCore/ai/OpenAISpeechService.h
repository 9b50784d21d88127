#pragma once

#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
class OpenAIService;
class SupabaseService;

enum class OpenAISpeechErrorKind { requestFailed, emptyAudio };

// A failed speech request, with the sentence the user sees.
class OpenAISpeechError : public KindedError<OpenAISpeechErrorKind>
{
public:
    // "Speech request failed (<status>): <message>"; status -1 when no HTTP answer came.
    static OpenAISpeechError requestFailed(int statusCode, QString message);
    static OpenAISpeechError emptyAudio();

    int statusCode() const { return m_statusCode; }
    const QString &message() const { return m_message; }

private:
    OpenAISpeechError(OpenAISpeechErrorKind kind, QString sentence, int statusCode, QString message);
    int m_statusCode = 0;
    QString m_message;
};

struct OpenAISpeechVoice
{
    QString id;
    QString label;

    friend bool operator==(const OpenAISpeechVoice &, const OpenAISpeechVoice &) = default;
};

// Text to MP3 through the AI proxy's speech path, with the AI client's session token and a network
// manager of its own (a request fails after 25 s without a byte moving). A 400 on a request with reading instructions is sent
// once more without them.
class OpenAISpeechService
{
public:
    static constexpr std::chrono::seconds requestTimeout{25};
    static const QList<OpenAISpeechVoice> &voices();
    static inline const QString defaultVoiceID = QStringLiteral("nova");
    static const QString &readingInstructions();

    // `tokens` gives the session token (its fetch and its errors); `anonKey` goes into the "apikey" header.
    OpenAISpeechService(OpenAIService &tokens, SupabaseService &supabase, Clock &clock);
    ~OpenAISpeechService();

    // Over the shared AI client and gateway; built on first use, never released.
    static OpenAISpeechService &shared();

    QCoro::Task<QByteArray> synthesize(QString text, QString voice, std::optional<QString> instructions);

    // The message of an error body: top-level "message", else "error"."message", else the UTF-8 text,
    // else "Unknown error".
    static QString errorMessage(const QByteArray &body);

private:
    QCoro::Task<QByteArray> send(QString text, QString voice, std::optional<QString> instructions, QString token);

    OpenAIService &m_tokens;
    SupabaseService &m_supabase;
    Clock &m_clock;
    std::unique_ptr<QNetworkAccessManager> m_session;
    Logger m_log{QStringLiteral("OpenAISpeech")};
};

} // namespace quorvel
