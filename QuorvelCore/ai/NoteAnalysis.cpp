// Note analysis (chat endpoint with one retry on cut-off JSON, or the process-journal function), weekly
// patterns and the two self-tests of OpenAIService.

#include "ai/OpenAIService.h"

#include "ai/OpenAIError.h"
#include "ai/PromptLibrary.h"
#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"
#include "notes/AIMemoryContext.h"
#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"

#include "backend/BackendError.h"
#include "backend/PlainHttpRequest.h"
#include "support/TextRules.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Reads an analysis answer; `wellFormed` tells whether the text was JSON at all (a cut-off answer is not).
JournalProcessingResponse readAnalysis(const QByteArray &stripped, bool &wellFormed)
{
    wellFormed = false;
    const Json json = parseJson(stripped);
    wellFormed = true;
    return JournalProcessingResponse::fromJson(json);
}

QString capitalisedMood(const std::optional<Mood> &mood)
{
    if (!mood)
        return u"Unknown"_s;
    const QString name = toString(*mood);
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

JournalProcessingResponse OpenAIService::decodeJournalAnalysis(const QString &answer)
{
    bool wellFormed = false;
    return readAnalysis(strippedJsonAnswer(answer).toUtf8(), wellFormed);
}

PatternAnalysis OpenAIService::decodePatternAnalysis(const QString &answer)
{
    return PatternAnalysis::fromJson(parseJson(strippedJsonAnswer(answer).toUtf8()));
}

void OpenAIService::logAnalysis(const JournalProcessingResponse &result) const
{
    m_log.info({}, u"   Title: "_s + (result.title ? Logger::content(*result.title) : u"No title"_s));
    m_log.info({}, u"   Summary: "_s + Logger::content(graphemePrefix(result.summary, 50)) + u"..."_s);
    m_log.info({}, u"   Context: %1"_s.arg(result.contextItems().size()));
    m_log.info({}, u"   Tasks: %1"_s.arg(result.tasks.size()));
    m_log.info({}, u"   Tags: "_s + Logger::content(result.tags.join(u", "_s)));
    m_log.info({}, u"   Mood: "_s + (result.mood ? Logger::content(*result.mood) : u"none"_s));
}

QCoro::Task<JournalProcessingResponse> OpenAIService::processJournalEntry(QString content, QString context, bool preview)
{
    const QString model = preview ? u"gpt-5-nano"_s : u"gpt-5"_s;
    ProcessingScope processing(*this);
    m_log.info(u"🤖", u"Processing journal entry with "_s + model + u"..."_s);
    m_log.info({}, u"   Content length: %1 characters"_s.arg(graphemeCount(content)));
    m_log.info({}, u"   Context length: %1 characters"_s.arg(graphemeCount(context)));
    m_log.info({}, u"   Mode: "_s + (preview ? u"PREVIEW (fast)"_s : u"FINAL (quality)"_s));
    const QString token = co_await fetchAPIKey();

    const qsizetype contextLength = graphemeCount(context);
    if (graphemeCount(content) > 2000 && contextLength > 1000) {
        context = graphemePrefix(context, 1000) + u"\n\n[Context truncated for performance]"_s;
        m_log.info(u"⚡", u"Optimized: Truncated context from %1 to 1000 chars for long entry"_s.arg(contextLength));
    }
    const QDate today = m_clock.now().toLocalTime().date();
    const QLocale locale;
    const QString system = PromptLibrary::fill(PromptLibrary::text(u"note-analysis"_s),
                                               {{u"date"_s, locale.toString(today, u"yyyy-MM-dd"_s)},
                                                {u"weekday"_s, locale.toString(today, u"dddd"_s)},
                                                {u"context"_s, context},
                                                {u"content"_s, content}});
    ChatRequest request{model, {{u"system"_s, system}}};
    request.reasoningEffort = preview ? u"minimal"_s : u"medium"_s;
    request.maxCompletionTokens = preview ? 1000 : 3500;
    const QString answer = co_await sendChatRequest(request, token);

    bool wellFormed = false;
    try {
        const JournalProcessingResponse result = readAnalysis(strippedJsonAnswer(answer).toUtf8(), wellFormed);
        m_log.info(u"✅", u"Journal entry processed successfully with "_s + model);
        logAnalysis(result);
        co_return result;
    } catch (const JsonDecodingError &error) {
        m_log.error(u"❌", u"JSON parsing failed on first attempt"_s);
        m_log.error({}, u"   Error: "_s + QString::fromUtf8(error.what()));
        m_log.error({}, u"   Response length: %1 characters"_s.arg(graphemeCount(answer)));
        m_log.error({}, u"   Response preview: "_s + Logger::content(graphemePrefix(answer, 200)) + u"..."_s);
        m_log.error({}, u"   Response suffix: ..."_s + Logger::content(graphemeSuffix(answer, 200)));
        // Only text that is not JSON at all (a cut-off answer) is asked again; a missing or mistyped field is not.
        if (wellFormed)
            throw;
    }

    m_log.info(u"🔄", u"Detected truncated JSON, retrying with reduced context..."_s);
    ChatRequest retry{model, {{u"system"_s, PromptLibrary::fill(PromptLibrary::text(u"note-analysis-retry"_s),
                                                                {{u"content"_s, content}})}}};
    retry.reasoningEffort = u"minimal"_s;
    retry.maxCompletionTokens = 1500;
    const QString retryAnswer = co_await sendChatRequest(retry, token);
    const JournalProcessingResponse result = decodeJournalAnalysis(retryAnswer);
    m_log.info(u"✅", u"Retry succeeded with minimal context"_s);
    m_log.info(u"✅", u"Journal entry processed successfully with "_s + model);
    logAnalysis(result);
    co_return result;
}

QCoro::Task<JournalProcessingResponse> OpenAIService::processJournalEntryViaEdgeFunction(QString content, QString context)
{
    ProcessingScope processing(*this);
    m_log.info(u"🔷", u"Processing journal entry via Edge Function..."_s);
    m_log.info({}, u"   Content length: %1 characters"_s.arg(graphemeCount(content)));
    m_log.info({}, u"   Context length: %1 characters"_s.arg(graphemeCount(context)));
    QString token;
    try {
        token = co_await readSessionToken();
    } catch (const std::exception &) {
        m_log.error(u"❌", u"Not authenticated"_s);
        throw OpenAIError::notAuthenticated();
    }
    const QByteArray body = QByteArray::fromStdString(EdgeFunctionRequest{content, context}.toJson().dump());
    m_log.info(u"📤", u"Sending request to Edge Function..."_s);
    BackendResponse response;
    try {
        response = co_await post(m_supabase.config().projectURL.toString() + u"/functions/v1/process-journal"_s,
                                 bearerJsonHeaders(token),
                                 body, RequestTimeLimit::whole(edgeFunctionTimeout));
    } catch (const BackendError &error) {
        if (error.kind() == BackendErrorKind::timeout)
            m_log.error(u"❌", u"Edge Function: Request timed out (entry may be too long)"_s);
        else if (error.kind() == BackendErrorKind::connectionLost || error.kind() == BackendErrorKind::unreachable)
            m_log.error(u"❌", u"Edge Function: Network connection issue"_s);
        else
            m_log.error(u"❌", u"Edge Function: Network error: "_s + QString::fromUtf8(error.what()));
        throw OpenAIError::networkError();
    }
    m_log.info(u"📥", u"Edge Function response: %1"_s.arg(response.status));
    if (response.status != 200) {
        m_log.error(u"❌", u"Edge Function error: "_s + utf8TextOrUnknownError(response.body));
        throw OpenAIError::invalidResponse();
    }
    const JournalProcessingResponse result = EdgeFunctionResponse::fromJson(parseJson(response.body)).toProcessingResponse();
    m_log.info(u"✅", u"Journal entry processed successfully via Edge Function"_s);
    logAnalysis(result);
    co_return result;
}

QCoro::Task<PatternAnalysis> OpenAIService::analyzePatterns(QList<JournalEntry> entries, TaskCompletionStats stats)
{
    ProcessingScope processing(*this);
    const QString token = co_await fetchAPIKey();
    QStringList lines;
    for (const JournalEntry &entry : std::as_const(entries)) {
        QString text;
        if (entry.aiSummary) {
            text = *entry.aiSummary;
        } else {
            const QString cleaned = cleanAIText(entry.rawContent);
            text = graphemeCount(cleaned) > 100 ? graphemePrefix(cleaned, 100) + u"..."_s : cleaned;
        }
        lines.append(u"["_s + timestampLabel(entry, m_clock) + u"] ("_s + capitalisedMood(entry.mood) + u") "_s + text);
    }
    const QString system = PromptLibrary::fill(
        PromptLibrary::text(u"weekly-patterns"_s),
        {{u"entries"_s, lines.join(QLatin1Char('\n'))},
         {u"created"_s, QString::number(stats.totalTasksCreated)},
         {u"completed"_s, QString::number(stats.totalTasksCompleted)},
         {u"rate"_s, QString::number(stats.completionRate())},
         {u"bestDay"_s, stats.bestPerformanceDay ? u"- Best day: "_s + *stats.bestPerformanceDay : QString()}});
    ChatRequest request{u"gpt-5"_s, {{u"system"_s, system}}};
    request.reasoningEffort = u"medium"_s;
    request.maxCompletionTokens = 800;
    const QString answer = co_await sendChatRequest(std::move(request), token);
    const PatternAnalysis analysis = decodePatternAnalysis(answer);
    m_log.info(u"✅", u"Pattern analysis completed"_s);
    m_log.info({}, u"   Recurring themes: "_s + Logger::content(analysis.recurringThemes.join(u", "_s)));
    m_log.info({}, u"   Wins: %1"_s.arg(analysis.wins.size()));
    m_log.info({}, u"   Suggestions: %1"_s.arg(analysis.suggestions.size()));
    co_return analysis;
}

QCoro::Task<> OpenAIService::testAPIKey()
{
    m_log.info(u"🔧", u"Testing API key fetch..."_s);
    try {
        const QString token = co_await fetchAPIKey();
        m_log.info(u"✅", u"API Key test successful: %1"_s.arg(token.size()));
    } catch (const OpenAIError &error) {
        m_log.error(u"❌", u"API Key test failed: "_s + QString::fromUtf8(error.what()));
        m_log.error({}, u"   Error details: "_s + QString::fromUtf8(error.what()));
    } catch (const std::exception &error) {
        m_log.error(u"❌", u"API Key test failed: "_s + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> OpenAIService::testJournalProcessing()
{
    m_log.info(u"🔧", u"Testing journal entry processing..."_s);
    const QString content = u"I've been thinking about how to improve my morning routine. I want to wake up earlier and "
                            u"exercise before work, but I keep hitting snooze. Maybe I should put my alarm across the room."_s;
    const QString context = u"=== USER CONTEXT ===\nRecent Activity: User has been journaling about productivity and "
                            u"health goals.\nTask completion rate: 75%\n=== END CONTEXT ==="_s;
    try {
        const JournalProcessingResponse result = co_await processJournalEntry(content, context, false);
        m_log.info(u"✅", u"Journal processing test successful"_s);
        m_log.info({}, u"   Summary: "_s + Logger::content(result.summary));
        m_log.info({}, u"   Context: %1"_s.arg(result.contextItems().size()));
        m_log.info({}, u"   Tasks: %1"_s.arg(result.tasks.size()));
    } catch (const std::exception &error) {
        m_log.error(u"❌", u"Journal processing test failed: "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
