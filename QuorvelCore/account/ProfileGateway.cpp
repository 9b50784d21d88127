#include "account/ProfileGateway.h"

#include "account/ProfileUpdates.h"
#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <QtCore/QSet>

namespace quorvel {

namespace {

const QString profilesTable = QStringLiteral("profiles");

bool isAsciiLetters(const QString &code)
{
    for (QChar c : code) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

Json answersJson(const OnboardingAnswers &answers)
{
    Json object = Json::object();
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        object[it.key().toStdString()] = encodeJsonValue(QList<QString>(it.value()));
    return object;
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString printedList(const QStringList &codes)
{
    QStringList quoted;
    for (const QString &code : codes)
        quoted.append(u'"' + code + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

ProfileGateway::ProfileGateway(SupabaseService &service)
    : m_service(&service)
{
}

QUuid ProfileGateway::requireUserId() const
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    return *userId;
}

QDateTime ProfileGateway::now() const
{
    return m_service->clock().now();
}

QString ProfileGateway::nowText() const
{
    return DateCoding::formatInternetDateTime(now());
}

QCoro::Task<> ProfileGateway::updateOwnRow(QUuid userId, Json body)
{
    // GCC 12 mishandles temporaries inside co_await expressions: every awaited operand is a named local.
    auto query = m_service->client().from(profilesTable);
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(userId)).select(QStringLiteral("id"));
    QCoro::Task<BackendResponse> sent = query.executeChangingRows();
    co_await std::move(sent);
}

QCoro::Task<UserProfile> ProfileGateway::selectProfile(QUuid userId)
{
    auto query = m_service->client().from(profilesTable);
    query.select().eq(QStringLiteral("id"), upperText(userId)).single();
    const BackendResponse response = co_await query.execute();
    co_return UserProfile::fromJson(response.json());
}

QCoro::Task<> ProfileGateway::loadUserProfile()
{
    try {
        co_await loadUserProfileOrThrow();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> ProfileGateway::loadUserProfileOrThrow()
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    std::optional<UserProfile> profile;
    try {
        profile = co_await selectProfile(*userId);
    } catch (const std::exception &error) {
        m_log.error(u"❌", QStringLiteral("Error loading user profile: ") + describe(error));
        // The mirror must not go on telling helpers another account's switch.
        if (m_service && m_mirroredUserId && *m_mirroredUserId != *userId) {
            m_service->sharedPreferences().remove(QString::fromUtf16(dictationCloudSyncSharedKey));
            m_mirroredUserId.reset();
        }
        throw;
    }
    if (!m_service)
        co_return;
    // The account changed while the row was on its way: it is not this user's profile.
    if (m_service->currentUserId() != userId)
        co_return;
    const bool cloudSync = profile->dictationCloudSync.value_or(false);
    m_service->setUserProfile(std::move(profile));
    m_service->sharedPreferences().setBool(QString::fromUtf16(dictationCloudSyncSharedKey), cloudSync);
    m_mirroredUserId = userId;
}

QCoro::Task<std::optional<UserProfile>> ProfileGateway::fetchUserProfile()
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        co_return std::nullopt;
    try {
        co_return co_await selectProfile(*userId);
    } catch (const std::exception &error) {
        m_log.error(u"❌", QStringLiteral("Error fetching user profile: ") + describe(error));
    }
    co_return std::nullopt;
}

QStringList ProfileGateway::additionalRecordingLanguages() const
{
    if (!m_service || !m_service->userProfile())
        return {};
    return m_service->userProfile()->additionalRecordingLanguages.value_or(QStringList());
}

std::optional<QString> ProfileGateway::cleanPrimaryLanguage(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    const QString cleaned = lowerCased(trimmedWhitespaceAndNewlines(*code));
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

QStringList ProfileGateway::cleanLanguageCodes(const QStringList &codes)
{
    QStringList kept;
    for (const QString &code : codes) {
        const QString cleaned = lowerCased(trimmedWhitespaceAndNewlines(code));
        if (cleaned.size() < 2 || cleaned.size() > 3 || !isAsciiLetters(cleaned) || kept.contains(cleaned))
            continue;
        kept.append(cleaned);
    }
    return kept;
}

QStringList ProfileGateway::cleanVocabularyWords(const QStringList &words)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &word : words) {
        const QString cleaned = trimmedWhitespaceAndNewlines(word);
        const qsizetype length = graphemeCount(cleaned);
        if (length < 2 || length > maxVocabularyWordLength)
            continue;
        const QString key = lowerCased(cleaned);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(cleaned);
        if (kept.size() == maxVocabularyWords)
            break;
    }
    return kept;
}

void ProfileGateway::bumpVocabularyRevision()
{
    Preferences &preferences = m_service->standardPreferences();
    const QString key = QString::fromUtf16(dictationVocabRevKey);
    preferences.setInt(key, preferences.intValue(key).value_or(0) + 1);
}

QCoro::Task<> ProfileGateway::savePrimaryRecordingLanguage(std::optional<QString> code)
{
    const QUuid userId = requireUserId();
    const std::optional<QString> cleaned = cleanPrimaryLanguage(code);
    Json body = LanguageUpdate{cleaned, now()}.toJson();
    co_await updateOwnRow(userId, std::move(body));
    if (!m_service)
        co_return;
    co_await loadUserProfile();
    m_log.info(u"✅", QStringLiteral("Saved primary_recording_language = ") + cleaned.value_or(QStringLiteral("nil")));
}

QCoro::Task<> ProfileGateway::saveAdditionalRecordingLanguages(QStringList codes)
{
    const QUuid userId = requireUserId();
    const QStringList cleaned = cleanLanguageCodes(codes);
    Json body = LanguagesUpdate{cleaned, now()}.toJson();
    co_await updateOwnRow(userId, std::move(body));
    if (!m_service)
        co_return;
    co_await loadUserProfile();
    m_log.info(u"✅", QStringLiteral("Saved additional_recording_languages = ") + printedList(cleaned));
}

QCoro::Task<> ProfileGateway::saveCustomVocabulary(QStringList words)
{
    const QUuid userId = requireUserId();
    Json body = VocabularyUpdate{cleanVocabularyWords(words), now()}.toJson();
    co_await updateOwnRow(userId, std::move(body));
    if (!m_service)
        co_return;
    bumpVocabularyRevision();
    co_await loadUserProfile();
}

QCoro::Task<> ProfileGateway::saveVocabularyReplacements(QList<VocabularyReplacement> replacements)
{
    const QUuid userId = requireUserId();
    Json body = ReplacementsUpdate{VocabularyReplacement::sanitized(replacements), now()}.toJson();
    co_await updateOwnRow(userId, std::move(body));
    if (!m_service)
        co_return;
    bumpVocabularyRevision();
    co_await loadUserProfile();
}

QCoro::Task<> ProfileGateway::saveProfileNames(std::optional<QString> fullName, std::optional<QString> username)
{
    const QUuid userId = requireUserId();
    JsonWriter body;
    body.set("updated_at", nowText());
    const auto writeName = [&body](std::string_view key, const std::optional<QString> &name) {
        if (!name)
            return;
        const QString trimmed = trimmedWhitespaceAndNewlines(*name);
        if (trimmed.isEmpty())
            body.setNull(key);
        else
            body.set(key, trimmed);
    };
    writeName("full_name", fullName);
    writeName("username", username);
    Json nameBody = body.take();
    co_await updateOwnRow(userId, std::move(nameBody));
    if (!m_service)
        co_return;
    co_await loadUserProfile();
    // What the user typed stays out of the log: only whether each name was given, and its length.
    const auto given = [](const std::optional<QString> &name) { return name ? Logger::lengthOf(*name) : QStringLiteral("-"); };
    m_log.info(u"✅", QStringLiteral("Saved profile names (fullName: %1, username: %2)").arg(given(fullName), given(username)));
}

QCoro::Task<> ProfileGateway::saveDeleteAudioAfterTranscription(bool enabled)
{
    const QUuid userId = requireUserId();
    Json body = JsonWriter().set("delete_audio_after_transcription", enabled).take();
    co_await updateOwnRow(userId, std::move(body));
    if (m_service)
        co_await loadUserProfile();
}

QCoro::Task<> ProfileGateway::saveDictationCloudSync(bool enabled)
{
    const QUuid userId = requireUserId();
    Json body = JsonWriter().set("dictation_cloud_sync", enabled).take();
    co_await updateOwnRow(userId, std::move(body));
    if (m_service)
        co_await loadUserProfile();
}

QCoro::Task<> ProfileGateway::saveProfileTimeZone(QString timeZoneId)
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        co_return;
    Json body = JsonWriter().set("timezone", timeZoneId).set("updated_at", nowText()).take();
    co_await updateOwnRow(*userId, std::move(body));
}

QCoro::Task<> ProfileGateway::mergeOnboardingAnswers(OnboardingAnswers answers)
{
    requireUserId();
    if (answers.isEmpty())
        co_return;
    Json params = JsonWriter().set("p_answers", answersJson(answers)).take();
    const PostgrestQuery call = m_service->client().rpc(QStringLiteral("merge_onboarding_answers"), std::move(params));
    QCoro::Task<BackendResponse> sent = call.execute();
    co_await std::move(sent);
}

QCoro::Task<> ProfileGateway::replaceOnboardingAnswers(OnboardingAnswers answers)
{
    const QUuid userId = requireUserId();
    Json body = Json::object();
    body["onboarding_answers"] = answersJson(answers);
    body["updated_at"] = nowText().toStdString();
    co_await updateOwnRow(userId, std::move(body));
}

QCoro::Task<bool> ProfileGateway::hasIOSDevice()
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        co_return false;
    auto query = m_service->client().from(QStringLiteral("device_tokens"));
    query.select(QStringLiteral("platform")).eq(QStringLiteral("user_id"), upperText(*userId)).eq(QStringLiteral("platform"), QStringLiteral("ios")).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<DeviceTokenPlatformRow> rows = decodeJsonValue<QList<DeviceTokenPlatformRow>>(response.json());
    co_return !rows.isEmpty();
}

} // namespace quorvel
