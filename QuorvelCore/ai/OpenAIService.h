#pragma once

#include "ai/AIProxyRecords.h"
#include "ai/OpenAIChatProviding.h"
#include "ai/TranscriptionChunkPlan.h"
#include "notes/ProcessingResponse.h"
#include "support/Logger.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
class SupabaseService;
class UuidSource;
struct BackendResponse;
struct RequestTimeLimit;
struct ChatMessage;
struct IntentionStep;
struct JournalEntry;
struct TaskCompletionStats;

// The audio steps of a chunked transcription: the length of a file (nullopt when unknown) and the
// export of one time range into a new m4a file (throws on failure). The FFmpeg ones by default.
struct TranscriptionAudio
{
    std::function<std::optional<double>(const QString &path)> duration;
    std::function<void(const QString &input, const QString &output, double startSeconds, double lengthSeconds)>
        exportRange;

    static TranscriptionAudio ffmpeg();
};

// The app's one client of the hosted language, vision and transcription models. Every request goes to
// the backend's AI proxy with the signed-in session's access token, fetched anew per operation; no
// provider key is stored. No request streams. Lives on the UI thread; its network waits never block it.
// The operations are split over files by concern: transport (OpenAIService.cpp), transcription
// (ChunkedTranscription.cpp), prompted operations (PromptedOperations.cpp), note analysis (NoteAnalysis.cpp).
// Note analysis retries once with the short prompt, only when the answer is not JSON at all. A chunked
// transcription builds its multipart body by hand and keeps the chunks in a private 0700 folder, removed
// on every way out. `isProcessing` is one flag, written on the UI thread.
// The addresses are "<project>/functions/v1/ai-proxy" with "/chat/completions", "/audio/transcriptions",
// "/audio/speech" or "/tts/<voice>", and "process-journal", each a plain request (`PlainHttpRequest`: exactly the
// headers given, the time limit on the `Clock`, transport failures as `BackendError`). Chat and note analysis keep
// a whole-request limit (`RequestTimeLimit::whole`); the transcription upload (600 s) and the speech downloads
// count only silence (`RequestTimeLimit::inactivity`). The transcription's duration probe, chunk exports, body read
// and the removal of each sent chunk run on a worker (`runOffThread`).
class OpenAIService : public QObject, public OpenAIChatProviding, public CaptureImageTextExtracting
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setProcessing NOTIFY isProcessingChanged)

public:
    struct Collaborators
    {
        SupabaseService &supabase;
        Clock &clock;
        UuidSource &uuids;
        // The current session's access token; the gateway's session read when empty.
        std::function<QCoro::Task<QString>()> sessionToken = {};
        TranscriptionLimits limits = {};
        // FFmpeg for each step left empty.
        TranscriptionAudio audio = {};
    };

    static constexpr double tokenTimeoutSeconds = 15;
    // Whole-request limits: the server answers these in one go.
    static constexpr std::chrono::seconds chatTimeout{60};
    static constexpr std::chrono::seconds edgeFunctionTimeout{300};
    // An audio upload may take as long as the link needs; it fails after this long without a byte moving.
    static constexpr std::chrono::seconds uploadTimeout{600};

    explicit OpenAIService(Collaborators collaborators, QObject *parent = nullptr);
    ~OpenAIService() override;

    // Over the shared gateway, the system clock and random ids; built on first use, never released.
    static OpenAIService &shared();

    // True while a transcription or a prompted operation runs; a plain flag the first finisher clears.
    bool isProcessing() const { return m_isProcessing; }
    void setProcessing(bool value);

    // The session's access token within 15 s of clock time; any failure is apiKeyNotFound.
    QCoro::Task<QString> fetchAPIKey();

    // ---- transcription ------------------------------------------------------------------------------
    QCoro::Task<QString> transcribe(QString audioPath, std::optional<QString> languageHint);
    QCoro::Task<TranscriptionResult> transcribeWithLanguage(QString audioPath, std::optional<QString> languageHint);

    // ---- prompted operations ------------------------------------------------------------------------
    QCoro::Task<QString> extractImageText(QByteArray imageData) override;
    QCoro::Task<QList<IntentionStep>> generateIntentionSteps(QString intention);
    QCoro::Task<QString> chat(QList<ChatMessage> messages, std::optional<QString> systemPrompt);
    QCoro::Task<QString> complete(QString prompt, qint64 maxTokens);
    QCoro::Task<QString> translateSummary(QString text, QString language) override;
    QCoro::Task<QString> summarizeForReadAloud(QString text);
    QCoro::Task<QString> copyEdit(QString text);
    QCoro::Task<QString> generateLinkedInPost(QString summary, QString rawContent) override;
    QCoro::Task<QString> generateEmailDraft(QString summary, QString rawContent) override;
    QCoro::Task<QList<IntentionStep>> updateIntentionSteps(QString conversation, QList<IntentionStep> currentSteps);

    // ---- note analysis and patterns -----------------------------------------------------------------
    QCoro::Task<JournalProcessingResponse> processJournalEntry(QString content, QString context, bool preview);
    QCoro::Task<JournalProcessingResponse> processJournalEntryViaEdgeFunction(QString content, QString context);
    QCoro::Task<PatternAnalysis> analyzePatterns(QList<JournalEntry> entries, TaskCompletionStats stats);
    QCoro::Task<> testAPIKey();
    QCoro::Task<> testJournalProcessing();
    // One emoji for a project title; "📁" for an empty title or any failure after the token fetch.
    QCoro::Task<QString> generateProjectEmoji(QString title);

    // ---- shared by the operations (public for tests) --------------------------------------------------
    // One chat completion: the first choice's content, untrimmed and never blank.
    QCoro::Task<QString> sendChatRequest(ChatRequest request, QString token);
    // The content of a status-200 chat answer; invalidResponse or emptyCompletion.
    static QString decodeChatContent(const QByteArray &body);
    // The operation's value, or networkError once `seconds` of clock time pass first.
    QCoro::Task<QString> withTimeout(double seconds, QCoro::Task<QString> operation);
    // Steps from a model answer (fences removed); new ids, not completed, order or position + 1.
    QList<IntentionStep> decodeSteps(const QString &answer);
    static JournalProcessingResponse decodeJournalAnalysis(const QString &answer);
    static PatternAnalysis decodePatternAnalysis(const QString &answer);

    // A hint usable as a language code (2 or 3 letters a–z after trimming and lower-casing), or none.
    static std::optional<QString> normalizedLanguageHint(const std::optional<QString> &hint);
    // A reported language as a code: a known name's code, or a 2–3 letter text itself, or none.
    static std::optional<QString> normalizedLanguageCode(const std::optional<QString> &reported);
    // The 34 language names the service reports, with their ISO 639-1 codes.
    static const QList<QPair<QString, QString>> &languageNameCodes();

    const TranscriptionLimits &limits() const { return m_limits; }
    QString aiProxyURL() const;

Q_SIGNALS:
    void isProcessingChanged();

private:
    // Sets the flag for one operation and clears it on every way out (a service gone meanwhile is left alone).
    class ProcessingScope
    {
    public:
        explicit ProcessingScope(OpenAIService &service)
            : m_service(&service)
        {
            service.setProcessing(true);
        }
        ~ProcessingScope()
        {
            if (m_service)
                m_service->setProcessing(false);
        }
        ProcessingScope(const ProcessingScope &) = delete;
        ProcessingScope &operator=(const ProcessingScope &) = delete;

    private:
        QPointer<OpenAIService> m_service;
    };
    // The answer with white space trimmed and Markdown code fences removed.
    static QString strippedJsonAnswer(const QString &answer);

    // A proxy answer other than 200: 401 apiKeyNotFound, 429 rateLimitExceeded, else apiError with the body
    // text; each logged under `api` ("OpenAI API", "Transcription API", "Vision API").
    [[noreturn]] void failProxyAnswer(const BackendResponse &response, const QString &api) const;
    QCoro::Task<BackendResponse> post(QString url, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body,
                                      RequestTimeLimit timeLimit);
    QCoro::Task<QString> readSessionToken();
    // One prompted request: token, request, answer (untrimmed).
    QCoro::Task<QString> runChat(ChatRequest request);
    QCoro::Task<TranscriptionResult> transcribeFile(QString path, QString token, std::optional<QString> hint);
    QCoro::Task<TranscriptionResult> transcribeInChunks(QString path, QString token, std::optional<QString> hint,
                                                        std::optional<double> duration);
    QCoro::Task<JournalProcessingResponse> analyseOnce(QString content, QString context, bool preview);
    void logAnalysis(const JournalProcessingResponse &result) const;

    SupabaseService &m_supabase;
    Clock &m_clock;
    UuidSource &m_uuids;
    std::function<QCoro::Task<QString>()> m_sessionToken;
    TranscriptionLimits m_limits;
    TranscriptionAudio m_audio;
    std::unique_ptr<QNetworkAccessManager> m_network;
    Logger m_log{QString()};
    bool m_isProcessing = false;
};

} // namespace quorvel
