/*
 * Asks an AI model for a few short insights that tie a new journal entry to the user's past ones.
 * A request without tasks ends at once; otherwise names are mined from the task titles and the
 * note, similar past entries are searched for, and both go with the caller's context into a single
 * prompt. The reply is unwrapped in two stages, first the chat envelope, then the JSON array
 * inside its text. Errors travel to the caller as exceptions, and the processing flag is lowered
 * on that path too.
 */
#include "semantic/ContextualInsightsService.h"

#include "ai/ProxyWire.h"
#include "gateway/SupabaseService.h"
#include "semantic/EmbeddingService.h"

#include "backend/BackendClient.h"
#include "backend/PlainHttpRequest.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/IcuRegex.h"
#include "support/JsonDecodingError.h"
#include "support/TextRules.h"

#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Fixed end of the prompt. The reply format it asks for, a bare JSON array of strings, is what
// parseInsights decodes, and the count of three matches its limit, so the two have to change
// together.
const QStringList &insightsClosingBlock()
{
    static const QStringList lines{
        u"TASK:"_s,
        u"Generate exactly 3 contextual insights that help the user understand patterns and make connections. Focus on:"_s,
        QString(),
        u"1. PROJECT PATTERNS: If projects were extracted, mention specific recurring issues, progress over time, or patterns in how they work on this project"_s,
        u"2. PERSON PATTERNS: If people were mentioned, highlight collaboration frequency, context of interactions, or relationship dynamics"_s,
        u"3. TASK TYPE PATTERNS: Identify patterns in the types of work (debugging vs features, coding vs meetings), time estimates, or success factors"_s,
        QString(),
        u"GUIDELINES:"_s,
        u"- Reference specific past entries with dates (e.g., \"3 days ago\", \"last week\")"_s,
        u"- Use concrete numbers (e.g., \"3 times this month\", \"usually takes 2-3 days\")"_s,
        u"- Make connections between current and past entries"_s,
        u"- Address the user directly as \"you\""_s,
        u"- Be specific and actionable, not generic"_s,
        u"- Each insight should be 1-2 sentences"_s,
        u"- Focus only on patterns that appear in the data provided"_s,
        QString(),
        u"BAD (generic): \"You work better when you break large projects into smaller milestones\""_s,
        u"GOOD (specific): \"You've worked on Quorvel authentication 3 times this month - last time you fixed it by updating the token refresh logic\""_s,
        QString(),
        u"BAD (vague): \"You're making progress on your goals\""_s,
        u"GOOD (concrete): \"Your debugging tasks on Quorvel typically take 2-3 days to complete based on past patterns\""_s,
        QString(),
        u"Return ONLY a JSON array of exactly 3 insight strings:"_s,
        u"[\"insight 1\", \"insight 2\", \"insight 3\"]"_s,
        QString(),
        u"Do not include any markdown formatting or additional text."_s,
    };
    return lines;
}

QString insightsSentence(ContextualInsightsErrorKind kind)
{
    // There is no default branch, which lets the compiler warn when a new kind has no sentence.
    // The empty return only serves values outside the enum.
    switch (kind) {
    case ContextualInsightsErrorKind::apiError:
        return u"Failed to generate contextual insights"_s;
    case ContextualInsightsErrorKind::noResponse:
        return u"No response from AI"_s;
    case ContextualInsightsErrorKind::invalidJSON:
        return u"Invalid JSON response format"_s;
    case ContextualInsightsErrorKind::noApiKey:
        return u"OpenAI API key not found"_s;
    }
    return {};
}

} // namespace

ContextualInsightsError::ContextualInsightsError(ContextualInsightsErrorKind kind)
    : KindedError(kind, insightsSentence(kind))
{
}

ContextualInsightsService::ContextualInsightsService(SupabaseService &supabase, EmbeddingService &embeddings,
                                                     Clock &clock, QString localeId, QString zoneId, QObject *parent)
    : QObject(parent)
    , m_supabase(supabase)
    , m_embeddings(embeddings)
    , m_clock(clock)
    , m_localeId(std::move(localeId))
    , m_zoneId(std::move(zoneId))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here, where QNetworkAccessManager is a complete type, as destroying the owned manager
// requires.
ContextualInsightsService::~ContextualInsightsService() = default;

ContextualInsightsService &ContextualInsightsService::shared()
{
    // Built once, on the first call, and never deleted, so it stays usable while other statics are
    // being destroyed at exit. The thread that makes this first call becomes the object's thread,
    // the one to which setProcessing hands its work.
    static ContextualInsightsService *const instance = [] {
        SupabaseService &supabase = SupabaseService::shared();
        return new ContextualInsightsService(supabase, EmbeddingService::shared(), supabase.clock());
    }();
    return *instance;
}

void ContextualInsightsService::setProcessing(bool value)
{
    // A call from another thread is queued to the object's own thread, so the flag is written and
    // the signal emitted only there. Such a call returns before the flag has changed, and the
    // change waits until that thread's event loop runs.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, value] { setProcessing(value); }, Qt::QueuedConnection);
        return;
    }
    m_isProcessing = value;
    Q_EMIT isProcessingChanged();
}

// Looks at each title twice, for a capitalised first word and for a capitalised word in quotes.
// "Fix 'Quorvel' login" drops "Fix" as an action word and counts Quorvel from the quotes. One
// title can count the same name twice, once by each route.
QList<ProjectMention> ContextualInsightsService::extractProjects(const QList<JournalTask> &tasks)
{
    static const IcuRegex leadingWord(u"^[A-Z][a-zA-Z0-9]+"_s);
    static const IcuRegex quotedName(u"['\"]([A-Z][a-zA-Z0-9]+)['\"]"_s);
    static const QStringList actionWords{u"Fix"_s,    u"Update"_s, u"Create"_s, u"Delete"_s, u"Add"_s,    u"Remove"_s,
                                         u"Build"_s,  u"Test"_s,   u"Debug"_s,  u"Deploy"_s, u"Review"_s, u"Merge"_s};
    QList<ProjectMention> mentions;
    const auto count = [&mentions](const QString &name) {
        const auto found = std::find_if(mentions.begin(), mentions.end(),
                                        [&name](const ProjectMention &mention) { return mention.name == name; });
        if (found == mentions.end())
            mentions.append(ProjectMention{name, 1, 0});
        else
            ++found->mentions;
    };
    for (const JournalTask &task : tasks) {
        if (const std::optional<RegexMatch> word = leadingWord.firstMatch(task.title)) {
            const QString name = word->captured();
            // The length limit and the word list apply to leading words only. The list is compared
            // by whole word and exact case, so "Fix" is dropped while "Fixture" counts.
            if (name.size() >= 3 && !actionWords.contains(name))
                count(name);
        }
        if (const std::optional<RegexMatch> quoted = quotedName.firstMatch(task.title)) {
            // Without a group number the match still carries its quotes, which the two loops strip
            // from either end.
            QString name = quoted->captured();
            while (!name.isEmpty() && (name.front() == u'\'' || name.front() == u'"'))
                name.remove(0, 1);
            while (!name.isEmpty() && (name.back() == u'\'' || name.back() == u'"'))
                name.chop(1);
            count(name);
        }
    }
    // Confidence is the share of tasks that mention the name: 3 mentions in 4 tasks give 0.75. The
    // cap is needed because a title can count a name twice, which may push the ratio above 1. With
    // no tasks there are no mentions either, so the division by zero is never reached.
    for (ProjectMention &mention : mentions)
        mention.confidence = std::min(1.0f, float(mention.mentions) / float(tasks.size()));
    // The stable sort leaves names of equal confidence in the order they were first seen.
    std::stable_sort(mentions.begin(), mentions.end(),
                     [](const ProjectMention &a, const ProjectMention &b) { return a.confidence > b.confidence; });
    return mentions;
}

// Finds people by the phrase in front of the name, one pattern per phrase. Results are collected
// phrase by phrase, not in text order, and names are merged only when their spelling and case are
// identical.
QList<PersonMention> ContextualInsightsService::extractPeople(const QString &rawContent)
{
    // Compiled once and reused by later calls. Ignoring case lets "Met with" at the start of a
    // sentence match as well.
    static const QList<IcuRegex> patterns = [] {
        QList<IcuRegex> compiled;
        for (const QString &lead : {u"met with"_s, u"talked to"_s, u"discussed with"_s, u"meeting with"_s,
                                    u"spoke with"_s, u"call with"_s, u"email from"_s, u"message from"_s})
            compiled.append(IcuRegex(lead + u" ([A-Z][a-z]+)"_s, RegexOption::caseInsensitive));
        return compiled;
    }();
    QList<PersonMention> people;
    for (const IcuRegex &pattern : patterns) {
        if (!pattern.isValid())
            continue;
        for (const RegexMatch &match : pattern.allMatches(rawContent)) {
            const QString name = match.captured(1);
            // The snippet starts up to 30 characters before the phrase to keep some lead-in. A
            // match at 50 starts it at 20; a match at 12 would give -18 and is held at 0. It runs
            // for 100 characters or to the end of the note.
            const qsizetype start = std::max<qsizetype>(0, match.start - 30);
            const QString snippet = rawContent.mid(start, 100);
            const auto found = std::find_if(people.begin(), people.end(),
                                            [&name](const PersonMention &person) { return person.name == name; });
            if (found == people.end()) {
                people.append(PersonMention{name, {snippet}, 1});
            } else {
                found->contexts.append(snippet);
                // The count is taken from the list of snippets, so the two cannot drift apart; a
                // new person starts with one of each.
                found->mentions = found->contexts.size();
            }
        }
    }
    // People with equally many mentions stay in the order in which the phrase patterns found them.
    std::stable_sort(people.begin(), people.end(),
                     [](const PersonMention &a, const PersonMention &b) { return a.mentions > b.mentions; });
    return people;
}

// Assembles the prompt in a fixed order: caller's context, current entry, tasks, extracted names,
// similar entries, closing instructions. The lines for projects and people vanish when nothing was
// found, while the heading for similar entries stays even with none below it.
QString ContextualInsightsService::buildPrompt(const JournalEntry &entry, const QList<JournalTask> &tasks,
                                               const QString &context, const QList<ProjectMention> &projects,
                                               const QList<PersonMention> &people,
                                               const QList<SimilarEntry> &similar) const
{
    QStringList lines{u"You are analyzing patterns in the user's journal entries to generate contextual insights."_s,
                      QString(),
                      context,
                      QString(),
                      u"CURRENT ENTRY (just created):"_s,
                      u"Content: \""_s + graphemePrefix(entry.rawContent, 200) + u"...\""_s,
                      u"Summary: \""_s + entry.aiSummary.value_or(u"Not yet generated"_s) + u'"',
                      QString(),
                      u"Tasks:"_s};
    // Only the first five titles are shown, although the project counts further down cover all
    // tasks.
    for (const JournalTask &task : tasks.mid(0, 5))
        lines.append(u"- "_s + task.title);
    if (!projects.isEmpty()) {
        QStringList named;
        for (const ProjectMention &mention : projects)
            named.append(mention.name + u" (mentioned "_s + QString::number(mention.mentions) + u"x)"_s);
        lines.append(QString());
        lines.append(u"Extracted Projects: "_s + named.join(u", "_s));
    }
    if (!people.isEmpty()) {
        QStringList named;
        for (const PersonMention &mention : people)
            named.append(mention.name + u" (mentioned "_s + QString::number(mention.mentions) + u"x)"_s);
        lines.append(u"Extracted People: "_s + named.join(u", "_s));
    }
    lines.append(QString());
    lines.append(QString());
    lines.append(u"SIMILAR PAST ENTRIES:"_s);
    // An empty locale id stands for the current locale. The date format is built once, ahead of
    // the loop that uses it.
    const QString locale = m_localeId.isEmpty() ? DateCoding::CldrDateFormat::currentLocaleId() : m_localeId;
    const DateCoding::CldrDateFormat dateFormat = DateCoding::CldrDateFormat::mediumDate(locale, m_zoneId);
    for (qsizetype n = 0; n < similar.size(); ++n) {
        const SimilarEntry &past = similar.at(n);
        lines.append(QString());
        lines.append(QString::number(n + 1) + u". ["_s + dateFormat.format(past.timestamp) + u"] (similarity: "_s
                     + QString::asprintf("%.2f", double(past.similarity)) + u')');
        // A past entry without a summary shows the first 100 graphemes of its raw text instead.
        lines.append(u"   Summary: \""_s + past.aiSummary.value_or(graphemePrefix(past.rawContent, 100)) + u'"');
        lines.append(u"   Tags: "_s + past.tags.join(u", "_s));
    }
    lines.append(QString());
    lines.append(QString());
    lines.append(insightsClosingBlock());
    return lines.join(u'\n');
}

// Accepts the array bare or wrapped in a Markdown code fence, since a model may add one despite
// the instructions.
QStringList ContextualInsightsService::parseInsights(const QString &content)
{
    static const QString fence = u"```"_s;
    static const QString jsonFence = u"```json"_s;
    QString text = trimmedWhitespaceAndNewlines(content);
    // The longer marker has to be tested first: the plain fence is a prefix of it, and removing
    // that alone would leave "json" in front of the array.
    if (text.startsWith(jsonFence))
        text.replace(jsonFence, QString());
    // The replacement removes every fence in the text, the closing one included. The check at the
    // end therefore matters for replies opened with the json marker, whose closing fence is still
    // there.
    if (text.startsWith(fence))
        text.replace(fence, QString());
    if (text.endsWith(fence))
        text.chop(fence.size());
    text = trimmedWhitespaceAndNewlines(text);
    QStringList insights = decodeJsonValue<QStringList>(parseJson(text.toUtf8()));
    // Five insights are cut to the first three. Fewer than three are returned as they are with a
    // warning, so callers must cope with a short or even empty list.
    if (insights.size() > 3)
        insights.resize(3);
    else if (insights.size() < 3)
        Logger(QString()).warning(u"⚠️", u"Warning: Only generated "_s + QString::number(insights.size())
                                               + u" insights, expected 3"_s);
    return insights;
}

// The arguments are taken by value so that the coroutine owns them across its suspensions;
// references could dangle once the caller moves on.
QCoro::Task<QStringList> ContextualInsightsService::generateInsights(JournalEntry entry, QList<JournalTask> tasks,
                                                                      QString context)
{
    // Returns before the flag is raised, so a skipped entry emits no change signal and sends no
    // request.
    if (tasks.isEmpty()) {
        m_log.info(u"⏭️", u"Skipping contextual insights - no tasks in entry"_s);
        co_return {};
    }
    setProcessing(true);
    try {
        QStringList insights = co_await run(std::move(entry), std::move(tasks), std::move(context));
        setProcessing(false);
        co_return insights;
    } catch (...) {
        // Lowers the flag before passing the error on unchanged; without this step a failed
        // request would leave the service showing as busy.
        setProcessing(false);
        throw;
    }
}

QCoro::Task<QStringList> ContextualInsightsService::run(JournalEntry entry, QList<JournalTask> tasks, QString context)
{
    m_log.info(u"🔍", u"Generating contextual insights..."_s);
    m_log.info({}, u"   Entry content: "_s + Logger::lengthOf(entry.rawContent));
    m_log.info({}, u"   Tasks: "_s + QString::number(tasks.size()));
    // Names are extracted from the full task list and the full note, before anything is cut down
    // for the prompt.
    const QList<ProjectMention> projects = extractProjects(tasks);
    const QList<PersonMention> people = extractPeople(entry.rawContent);
    QStringList projectNames;
    for (const ProjectMention &mention : projects)
        projectNames.append(mention.name);
    QStringList personNames;
    for (const PersonMention &mention : people)
        personNames.append(mention.name);
    // Names out of the user's note: how many, never which.
    m_log.info({}, u"   Extracted projects: "_s + QString::number(projectNames.size()));
    m_log.info({}, u"   Extracted people: "_s + QString::number(personNames.size()));

    // The summary is the preferred search text; the raw note steps in when there is none yet.
    const QString query = entry.aiSummary.value_or(entry.rawContent);
    QList<SimilarEntry> similar = co_await m_embeddings.findSimilarEntries(query, 5, 0.3f);
    // Keeps entries from the front of the list, so the order in which the search returns them
    // decides which ones reach the prompt.
    if (similar.size() > 3)
        similar.resize(3);
    m_log.info({}, u"   Found "_s + QString::number(similar.size()) + u" similar past entries"_s);

    QString prompt = buildPrompt(entry, tasks, context, projects, people, similar);
    const QStringList insights = co_await requestInsights(std::move(prompt));
    m_log.info(u"✅", u"Generated "_s + QString::number(insights.size()) + u" contextual insights"_s);
    co_return insights;
}

// Sends the prompt as one chat request and returns the insights found in the first choice. The
// access token is asked for anew with each request, not kept between them.
QCoro::Task<QStringList> ContextualInsightsService::requestInsights(QString prompt)
{
    const QString token = co_await m_supabase.currentAccessToken();
    Json message = Json::object();
    // The whole prompt travels as a single system message; there is no separate user message.
    message["role"] = "system";
    message["content"] = prompt.toStdString();
    Json body = Json::object();
    body["model"] = "gpt-5-mini";
    body["messages"] = Json::array({std::move(message)});
    // This limit covers the model's reasoning tokens as well as the visible answer, so the low
    // reasoning effort leaves more of it for the insights.
    body["max_completion_tokens"] = 500;
    body["reasoning_effort"] = "minimal";
    const QUrl url(m_supabase.config().aiProxyURL() + u"/chat/completions"_s);
    QByteArray encoded = QByteArray::fromStdString(body.dump());
    const BackendResponse response =
        co_await m_supabase.client().sendPlainAsSession(m_network.get(), &m_clock, url, QByteArrayLiteral("POST"), bearerJsonHeaders(token),
                                  std::move(encoded), RequestTimeLimit::whole(requestTimeout));
    // Any status other than 200, other 2xx codes included, ends here before the body is parsed.
    // The error carries the kind only, not the status.
    if (response.status != 200)
        throw ContextualInsightsError(ContextualInsightsErrorKind::apiError);
    const Json reply = parseJson(response.body);
    const JsonReader reader(reply);
    // The pointer refers into reply, which therefore has to live until the loop is done. Looking
    // the key up by hand allows separate errors for a missing key and for a value that is not an
    // array.
    const Json *choices = reader.find("choices");
    if (!choices)
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, {u"choices"_s});
    if (!choices->is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {u"choices"_s}, u"expected an array"_s);
    QStringList contents;
    qsizetype index = 0;
    for (const Json &choice : *choices) {
        // Each choice gets its position in the error path, so a bad second choice is reported
        // under index 1 of "choices". All choices are decoded although only the first is used, so
        // one malformed choice fails the whole reply.
        const QStringList path{u"choices"_s, JsonDecodingError::indexComponent(index++)};
        try {
            const JsonReader choiceReader(choice);
            const Json &messageJson = choiceReader.required<Json>("message");
            const JsonReader messageReader(messageJson);
            contents.append(messageReader.required<QString>("content"));
        } catch (const JsonDecodingError &error) {
            throw error.prefixed(path);
        }
    }
    // An empty choices array passes the checks above and is caught here, which guarantees that
    // first() below has an element.
    if (contents.isEmpty())
        throw ContextualInsightsError(ContextualInsightsErrorKind::noResponse);
    co_return parseInsights(contents.first());
}

} // namespace quorvel
