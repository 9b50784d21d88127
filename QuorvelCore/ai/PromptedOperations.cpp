// The fixed-prompt operations of OpenAIService: one chat request each; prompts are data files.

#include "ai/OpenAIService.h"

#include "ai/OpenAIError.h"
#include "ai/PromptLibrary.h"
#include "ai/ProxyWire.h"
#include "ai/TextPolish.h"
#include "notes/ChatMessage.h"
#include "planning/DailyIntention.h"

#include "backend/BackendRequest.h"
#include "backend/PlainHttpRequest.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString smallModel = u"gpt-5-mini"_s;
const QString largeModel = u"gpt-5"_s;

// Puts the system message before the user message. Without `maxTokens` the request's limit stays
// unset.
ChatRequest systemAndUser(const QString &model, const QString &effort, const QString &system, const QString &user,
                          std::optional<qint64> maxTokens = std::nullopt)
{
    ChatRequest request{model, {{u"system"_s, system}, {u"user"_s, user}}};
    request.reasoningEffort = effort;
    request.maxCompletionTokens = maxTokens;
    return request;
}

} // namespace

// Shared by `generateIntentionSteps` and `updateIntentionSteps`. Each step gets a new UUID, and
// its third field is false whatever the answer says. A step without an order takes its position
// counted from 1: two steps where just the second has order 5 come out as 1 and 5. The list keeps
// the answer's sequence and is not sorted by order.
QList<IntentionStep> OpenAIService::decodeSteps(const QString &answer)
{
    const QList<StepDTO> steps = decodeJsonValue<QList<StepDTO>>(parseJson(strippedJsonAnswer(answer).toUtf8()));
    QList<IntentionStep> result;
    for (qsizetype i = 0; i < steps.size(); ++i)
        result.append(IntentionStep{m_uuids.next(), steps[i].title, false, int(steps[i].order.value_or(i + 1))});
    return result;
}

QCoro::Task<QString> OpenAIService::extractImageText(QByteArray imageData)
{
    // The scope object lives in the coroutine frame, so it lasts across the `co_await`s below and
    // ends on a return as well as on a throw.
    ProcessingScope processing(*this);
    const QString token = co_await fetchAPIKey();
    m_log.info(u"📸", u"Sending image to Vision API..."_s);
    m_log.info({}, u"   Image size: %1 KB"_s.arg(imageData.size() / 1024));

    // The user content is an array of a text part and an image part, while the `ChatRequest`
    // messages in the other operations hold plain strings. That is why this body is built by hand
    // and posted directly.
    Json userContent = Json::array();
    userContent.push_back({{"type", "text"}, {"text", "Please extract and organize all the content from this image:"}});
    // The image travels inside the JSON as a data URL, and base64 makes it a third larger: 3 MB of
    // image becomes 4 MB of text. The bytes are labelled as JPEG without being converted, so the
    // caller must pass JPEG data.
    userContent.push_back({{"type", "image_url"},
                           {"image_url", {{"url", "data:image/jpeg;base64," + imageData.toBase64().toStdString()},
                                          {"detail", "high"}}}});
    Json body = {{"model", smallModel.toStdString()},
                 {"messages",
                  Json::array({Json{{"role", "system"}, {"content", PromptLibrary::text(u"vision"_s).toStdString()}},
                               Json{{"role", "user"}, {"content", userContent}}})},
                 {"reasoning_effort", "low"}};

    const BackendResponse response =
        co_await post(aiProxyURL() + u"/chat/completions"_s,
                      bearerJsonHeaders(token),
                      QByteArray::fromStdString(body.dump()), RequestTimeLimit::whole(chatTimeout));
    if (response.status == 200) {
        const Json answer = parseJson(response.body);
        // Each level is tested before it is indexed, and the order of the tests matters:
        // `operator[]` on a const JSON object has undefined behaviour for a missing key. An answer
        // with an empty "choices" array ends as `invalidJSON`.
        const Json *choices = answer.is_object() && answer.contains("choices") ? &answer["choices"] : nullptr;
        if (!choices || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()
            || !(*choices)[0].contains("message") || !(*choices)[0]["message"].is_object()
            || !(*choices)[0]["message"].contains("content") || !(*choices)[0]["message"]["content"].is_string())
            throw OpenAIError::invalidJSON();
        const QString text = QString::fromStdString((*choices)[0]["message"]["content"].get<std::string>());
        m_log.info(u"✅", u"Vision extraction complete: "_s + Logger::content(graphemePrefix(text, 100)) + u"..."_s);
        co_return text;
    }
    // Taken for any status other than 200. No `co_return` follows, so the coroutine depends on
    // this call throwing.
    failProxyAnswer(response, u"Vision API"_s);
}

QCoro::Task<QList<IntentionStep>> OpenAIService::generateIntentionSteps(QString intention)
{
    ProcessingScope processing(*this);
    const QString answer =
        co_await runChat(systemAndUser(smallModel, u"minimal"_s, PromptLibrary::text(u"intention-steps"_s),
                                       u"Break down this intention into actionable steps: "_s + intention));
    const QList<IntentionStep> steps = decodeSteps(answer);
    // Logs the number of steps and the length of the intention, which keeps the user's own words
    // out of this line.
    m_log.info(u"✅", u"Generated %1 steps for an intention of "_s.arg(steps.size()) + Logger::lengthOf(intention));
    co_return steps;
}

QCoro::Task<QString> OpenAIService::chat(QList<ChatMessage> messages, std::optional<QString> systemPrompt)
{
    ProcessingScope processing(*this);
    ChatRequest request{largeModel, {}};
    // Without a system prompt the conversation starts directly with the caller's messages. A
    // prompt that is present but empty is still sent.
    if (systemPrompt)
        request.messages.append({u"system"_s, *systemPrompt});
    // `as_const` stops the loop from detaching the implicitly shared list, which would copy it.
    // The messages keep their order, as the model reads them as a dialogue.
    for (const ChatMessage &message : std::as_const(messages))
        request.messages.append({message.role, message.content});
    request.reasoningEffort = u"low"_s;
    co_return co_await runChat(std::move(request));
}

// Sends the whole prompt as a single user message with no system message. The answer is returned
// as `runChat` gives it; unlike the summary and draft operations, nothing is trimmed here.
QCoro::Task<QString> OpenAIService::complete(QString prompt, qint64 maxTokens)
{
    ProcessingScope processing(*this);
    ChatRequest request{smallModel, {{u"user"_s, prompt}}};
    request.reasoningEffort = u"minimal"_s;
    request.maxCompletionTokens = maxTokens;
    co_return co_await runChat(std::move(request));
}

QCoro::Task<QString> OpenAIService::translateSummary(QString text, QString language)
{
    ProcessingScope processing(*this);
    // The language alone goes through `fill`. The summary travels as a separate user message, so
    // braces in it are never taken for placeholders.
    const QString system = PromptLibrary::fill(PromptLibrary::text(u"translate-summary"_s), {{u"language"_s, language}});
    const QString answer = co_await runChat(systemAndUser(smallModel, u"minimal"_s, system, text));
    co_return trimmedWhitespaceAndNewlines(answer);
}

QCoro::Task<QString> OpenAIService::summarizeForReadAloud(QString text)
{
    ProcessingScope processing(*this);
    // The input is cut to its first 60000 grapheme clusters, without an error or a log line: of a
    // text with 70000, the last 10000 do not reach the model. Cutting by cluster avoids splitting
    // an emoji or an accented letter.
    const QString answer = co_await runChat(systemAndUser(smallModel, u"minimal"_s,
                                                          PromptLibrary::text(u"read-aloud-summary"_s),
                                                          graphemePrefix(text, 60000)));
    co_return trimmedWhitespaceAndNewlines(answer);
}

QCoro::Task<QString> OpenAIService::copyEdit(QString text)
{
    ProcessingScope processing(*this);
    const QString answer =
        co_await runChat(systemAndUser(smallModel, u"minimal"_s, PromptLibrary::text(u"copy-edit"_s), text));
    // Trimming comes first, so `replaceDashes` works on the text without the blank edges of the
    // model's answer.
    co_return TextPolish::replaceDashes(trimmedWhitespaceAndNewlines(answer));
}

QCoro::Task<QString> OpenAIService::generateLinkedInPost(QString summary, QString rawContent)
{
    ProcessingScope processing(*this);
    // Both texts share one user message, each under its own heading, so the model can tell the
    // summary it writes from and the raw thoughts that serve as context.
    const QString user = u"AI summary of the entry:\n"_s + summary
                         + u"\n\nOriginal raw thoughts (for context, do not quote verbatim):\n"_s + rawContent;
    const QString answer =
        co_await runChat(systemAndUser(smallModel, u"low"_s, PromptLibrary::text(u"linkedin-post"_s), user, 400));
    co_return trimmedWhitespaceAndNewlines(answer);
}

QCoro::Task<QString> OpenAIService::generateEmailDraft(QString summary, QString rawContent)
{
    ProcessingScope processing(*this);
    const QString user =
        u"AI summary of the entry:\n"_s + summary + u"\n\nOriginal raw thoughts (for context):\n"_s + rawContent;
    // Same layout as the LinkedIn post, with a completion limit of 600 tokens instead of 400.
    const QString answer =
        co_await runChat(systemAndUser(smallModel, u"low"_s, PromptLibrary::text(u"email-draft"_s), user, 600));
    co_return trimmedWhitespaceAndNewlines(answer);
}

QCoro::Task<QList<IntentionStep>> OpenAIService::updateIntentionSteps(QString conversation,
                                                                      QList<IntentionStep> currentSteps)
{
    ProcessingScope processing(*this);
    const QString token = co_await fetchAPIKey();
    // The current steps go to the model as JSON, and the result is built from its answer alone. A
    // step the model leaves out is gone, and those it keeps return with new ids, so a caller
    // cannot match old and new steps by id.
    const QString encoded = QString::fromStdString(JsonValueCoding<QList<IntentionStep>>::encode(currentSteps, {}).dump());
    const QString user = u"Current steps: "_s + encoded + u"\n\nConversation:\n"_s + conversation
                         + u"\n\nExtract the updated steps from this conversation:"_s;
    const QString answer = co_await sendChatRequest(
        systemAndUser(smallModel, u"minimal"_s, PromptLibrary::text(u"update-intention-steps"_s), user), token);
    const QList<IntentionStep> steps = decodeSteps(answer);
    m_log.info(u"✅", u"Extracted %1 steps from conversation"_s.arg(steps.size()));
    co_return steps;
}

QCoro::Task<QString> OpenAIService::generateProjectEmoji(QString title)
{
    const QString fallback = u"📁"_s;
    const QString trimmed = trimmedWhitespaceAndNewlines(title);
    // A blank title is answered before the token is fetched, so it costs no request.
    if (trimmed.isEmpty())
        co_return fallback;
    // Outside the `try`: a failed token fetch reaches the caller, whereas a failed chat request
    // below turns into the folder emoji.
    const QString token = co_await fetchAPIKey();
    try {
        const QString answer = co_await sendChatRequest(
            systemAndUser(smallModel, u"minimal"_s, PromptLibrary::text(u"project-emoji"_s),
                          u"Project name: "_s + trimmed, 8),
            token);
        QString cleaned = trimmedWhitespaceAndNewlines(answer);
        cleaned.remove(QLatin1Char('"'));
        cleaned.remove(QLatin1Char('\''));
        // Takes a whole grapheme cluster, since an emoji spans several UTF-16 units and cutting by
        // `QChar` would break it. The answer "🚀" Launch, quotes included, is reduced to 🚀. An
        // answer of nothing but quotes leaves an empty string and gives the fallback.
        const QString emoji = graphemePrefix(cleaned, 1);
        if (emoji.isEmpty())
            co_return fallback;
        m_log.info(u"✅", u"Auto-assigned emoji '"_s + emoji + u"' for a project name of "_s + Logger::lengthOf(trimmed));
        co_return emoji;
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", u"generateProjectEmoji failed: "_s + QString::fromUtf8(error.what())
                                 + u". Falling back to 📁."_s);
    }
    // Reached after a caught exception; the paths through the `try` return on their own.
    co_return fallback;
}

} // namespace quorvel
