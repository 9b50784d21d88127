#pragma once

#include "ai/TextToSpeechProviding.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
class SupabaseService;

// The natural-voice speech of the note services: the AI proxy's "/tts/<voice>" path with the signed-in
// session's token. Texts are trimmed, then refused when empty or longer than 4000 characters (grapheme
// clusters). UI thread.
class ElevenLabsTTSService : public QObject, public TextToSpeechProviding
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)

public:
    static inline const QString defaultVoiceID = QStringLiteral("21m00Tcm4TlvDq8ikWAM");
    static constexpr qsizetype maxCharacters = 4000;
    // The audio download fails after this long without a byte; a slow link that keeps sending goes on.
    static constexpr std::chrono::seconds requestTimeout{60};

    // `sessionToken` reads the current session's access token; the gateway's session read when empty.
    ElevenLabsTTSService(SupabaseService &supabase, Clock &clock,
                         std::function<QCoro::Task<QString>()> sessionToken = {}, QObject *parent = nullptr);
    ~ElevenLabsTTSService() override;

    // Over the shared gateway and the system clock; built on first use, never released.
    static ElevenLabsTTSService &shared();

    bool isProcessing() const { return m_isProcessing; }
    const QString &modelID() const { return m_modelID; }

    QCoro::Task<QByteArray> synthesize(QString text, QString voiceID) override;

    // The detail of an error body: "detail"."message", else a "detail" text; a body that is not a JSON
    // object is its UTF-8 text; nothing otherwise.
    static std::optional<QString> errorDetail(const QByteArray &body);

Q_SIGNALS:
    void isProcessingChanged();

private:
    void setProcessing(bool value);
    QCoro::Task<QString> accessToken();

    SupabaseService &m_supabase;
    Clock &m_clock;
    std::function<QCoro::Task<QString>()> m_sessionToken;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_isProcessing = false;
    QString m_modelID = QStringLiteral("eleven_multilingual_v2");
};

} // namespace quorvel
