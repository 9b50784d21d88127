/*
 * Reads and writes the signed-in user's own row through the service's backend client. Plain
 * settings go out as one update of that row, while list-valued columns pass through a read, edit
 * and conditional write loop that repeats when the row changed in between. Most saves end by
 * loading the row again, which publishes it on the service and refreshes the shared cloud-sync
 * switch. The service is held weakly and may vanish at any suspension, so methods test the pointer
 * again after an await before using it.
 */
#include "account/ProfileGateway.h"

#include "account/ProfileUpdates.h"
#include "gateway/ConditionalWrite.h"
#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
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

// Compares explicit ranges because QChar::isLetter would also accept letters such as "é". Empty
// text passes, so cleanLanguageCodes checks the length before calling this.
bool isAsciiLetters(const QString &code)
{
    for (QChar c : code) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Starts from an explicit object so that an empty map gives {} and not null;
// replaceOnboardingAnswers sends that {} to overwrite what is stored.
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

// For the log: the codes de and fr print as ["de", "fr"], and an empty list as [].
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

// A destroyed service counts as not signed in. When this returns, m_service is known to be
// non-null until the caller's next suspension, which lets callers use it directly up to that
// point.
QUuid ProfileGateway::requireUserId() const
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    return *userId;
}

// Dereferences the service without a test, so it must be called after the user check and before
// the first await of a method.
QDateTime ProfileGateway::now() const
{
    return m_service->clock().now();
}

QString ProfileGateway::nowText() const
{
    return DateCoding::formatInternetDateTime(now());
}

// Asks for only the id of the changed row back, not the whole profile. Errors pass to the caller,
// and nothing here touches m_service after the await, so callers that go on must test it
// themselves.
QCoro::Task<> ProfileGateway::updateOwnRow(QUuid userId, Json body)
{
    // GCC 12 mishandles temporaries inside co_await expressions: every awaited operand is a named local.
    auto query = m_service->client().from(profilesTable);
    query.update(std::move(body)).eq(QStringLiteral("id"), upperText(userId)).select(QStringLiteral("id"));
    QCoro::Task<BackendResponse> sent = query.executeChangingRows();
    co_await std::move(sent);
}

// Optimistic locking without a held lock: the version read with the column becomes a filter of the
// write. If another device writes between the two, the filter matches no row, and the loop starts
// over on the newer list, so neither edit is lost. bodyFor can run up to maxEditAttempts times,
// each time on a freshly read value, so it must not carry state from one run to the next.
QCoro::Task<Json> ProfileGateway::editOwnListColumn(QUuid userId, QString column, std::function<Json(const Json &stored)> bodyFor)
{
    // Empty during the first round, so the unchanged-version check below can only stop the loop
    // from the second round on.
    std::optional<Json> refusedVersion;
    for (int attempt = 1;; ++attempt) {
        auto read = m_service->client().from(profilesTable);
        // Column and version come from one request, so they describe the same state of the row.
        // Two separate reads could pair an old list with a newer version and let the write erase a
        // change.
        read.select(QStringLiteral("updated_at,") + column).eq(QStringLiteral("id"), upperText(userId)).single();
        QCoro::Task<BackendResponse> reading = read.execute();
        const BackendResponse stored = co_await std::move(reading);
        if (!m_service)
            throw SupabaseError(SupabaseErrorKind::notAuthenticated);
        const Json row = stored.json();
        const Json version = row.is_object() && row.contains("updated_at") ? row["updated_at"] : Json();
        // Refused over a version that is still the row's: not a change made elsewhere but a row this
        // user may not change; the refusal stands.
        if (refusedVersion && *refusedVersion == version)
            throw BackendError(BackendErrorKind::noRowChanged, QStringLiteral("No profile row was changed."));
        const std::string key = column.toStdString();
        // A missing column reaches bodyFor as a JSON null, which the callers in this class treat
        // as an empty list.
        const Json current = row.is_object() && row.contains(key) ? row[key] : Json();
        Json body = bodyFor(current);
        auto write = m_service->client().from(profilesTable);
        write.update(body).eq(QStringLiteral("id"), upperText(userId));
        // In SQL a comparison with NULL is never true, so a row without a version needs the "is
        // null" filter; eq would refuse each attempt. A text version is sent back exactly as
        // received, with no date parsing that could drop fractions of a second and miss the match.
        if (version.is_string())
            write.eq(QStringLiteral("updated_at"), QString::fromStdString(version.get<std::string>()));
        else
            write.is(QStringLiteral("updated_at"), IsValue::null);
        write.select(QStringLiteral("id"));
        QCoro::Task<bool> sending = conditionalWriteLanded(write);
        // False means the version filter matched nothing and leads to another round; an exception
        // leaves the loop at once.
        if (co_await std::move(sending))
            co_return body;
        // The fifth refusal ends the loop without a sixth read. A service destroyed during the
        // write ends it too, since the next round would need its client.
        if (attempt == maxEditAttempts || !m_service)
            throw BackendError(BackendErrorKind::noRowChanged, QStringLiteral("The profile kept changing elsewhere."));
        refusedVersion = version;
        m_log.info(u"🔁", QStringLiteral("The profile changed elsewhere; applying the edit of ") + column + QStringLiteral(" to it again"));
    }
}

QCoro::Task<UserProfile> ProfileGateway::selectProfile(QUuid userId)
{
    auto query = m_service->client().from(profilesTable);
    query.select().eq(QStringLiteral("id"), upperText(userId)).single();
    const BackendResponse response = co_await query.execute();
    co_return UserProfile::fromJson(response.json());
}

// The save methods call this after their write has landed, so a failed reload must not make a
// stored setting look unsaved. On failure the profile published earlier stays in place.
QCoro::Task<> ProfileGateway::loadUserProfile()
{
    try {
        co_await loadUserProfileOrThrow();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> ProfileGateway::loadUserProfileOrThrow()
{
    // Captured before the request so the reply can be compared with whoever is signed in when it
    // arrives.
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
            // Example: A's switch was mirrored, B signs in and B's load fails, so the key is
            // removed instead of passing A's choice off as B's. If A's own reload fails, the last
            // known value stays.
            m_service->sharedPreferences().remove(QString::fromUtf16(dictationCloudSyncSharedKey));
            m_mirroredUserId.reset();
        }
        // A bare throw keeps the original exception type; throwing the caught reference would
        // slice it to std::exception.
        throw;
    }
    if (!m_service)
        co_return;
    // The account changed while the row was on its way: it is not this user's profile.
    if (m_service->currentUserId() != userId)
        co_return;
    // Read before the profile is moved from on the next line. A row without the switch counts as
    // off.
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
        // Awaited inside the try so that a failure of the request or of decoding lands in the
        // catch below instead of in the caller's await.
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

// " EN\n" becomes "en", and blank text becomes absent. Unlike cleanLanguageCodes, this checks
// neither length nor letters.
std::optional<QString> ProfileGateway::cleanPrimaryLanguage(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    const QString cleaned = lowerCased(trimmedWhitespaceAndNewlines(*code));
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

// Keeps two- or three-letter codes in the order first seen: [" EN ", "en", "deu", "d", "pt-br"]
// gives ["en", "deu"].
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

// Duplicates are found without regard to case, and the first spelling wins: ["Qt", "qt", "a"]
// gives ["Qt"].
QStringList ProfileGateway::cleanVocabularyWords(const QStringList &words)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &word : words) {
        const QString cleaned = trimmedWhitespaceAndNewlines(word);
        // Counts what a reader sees as characters, so an emoji built from several code units
        // counts as one.
        const qsizetype length = graphemeCount(cleaned);
        if (length < 2 || length > maxVocabularyWordLength)
            continue;
        const QString key = lowerCased(cleaned);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(cleaned);
        // The limit counts accepted words only; rejected and repeated ones use up no place. Words
        // after the hundredth accepted one are dropped.
        if (kept.size() == maxVocabularyWords)
            break;
    }
    return kept;
}

// A missing counter counts as 0, so the first bump stores 1. Call it only after the write has
// landed and with the service still alive.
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
    // The row is already stored here, so a vanished service ends the save normally instead of with
    // an error.
    if (!m_service)
        co_return;
    co_await loadUserProfile();
    m_log.info(u"✅", QStringLiteral("Saved primary_recording_language = ") + cleaned.value_or(QStringLiteral("nil")));
}

QCoro::Task<QStringList> ProfileGateway::saveAdditionalRecordingLanguages(ListEdit<QString> edit)
{
    const QUuid userId = requireUserId();
    if (edit.isEmpty())
        co_return additionalRecordingLanguages();
    // Taken before the first suspension, while the service is known to exist. The lambda captures
    // it and the edit by value, and each retry reuses the same time.
    const QDateTime at = now();
    QCoro::Task<Json> editing = editOwnListColumn(userId, QStringLiteral("additional_recording_languages"), [edit, at](const Json &stored) {
        const QStringList current = stored.is_array() ? decodeJsonValue<QList<QString>>(stored) : QStringList();
        return LanguagesUpdate{cleanLanguageCodes(edit.appliedTo(current)), at}.toJson();
    });
    const Json written = co_await std::move(editing);
    // Decoded from the body that was written, not from the reloaded profile, so the answer holds
    // even when the reload fails.
    const QStringList cleaned = decodeJsonValue<QList<QString>>(written["additional_recording_languages"]);
    if (!m_service)
        co_return cleaned;
    co_await loadUserProfile();
    m_log.info(u"✅", QStringLiteral("Saved additional_recording_languages = ") + printedList(cleaned));
    co_return cleaned;
}

QCoro::Task<QStringList> ProfileGateway::saveCustomVocabulary(ListEdit<QString> edit)
{
    const QUuid userId = requireUserId();
    if (edit.isEmpty())
        co_return m_service->userProfile() ? m_service->userProfile()->customVocabulary.value_or(QStringList()) : QStringList();
    const QDateTime at = now();
    QCoro::Task<Json> editing = editOwnListColumn(userId, QStringLiteral("custom_vocabulary"), [edit, at](const Json &stored) {
        const QStringList current = stored.is_array() ? decodeJsonValue<QList<QString>>(stored) : QStringList();
        return VocabularyUpdate{cleanVocabularyWords(edit.appliedTo(current)), at}.toJson();
    });
    const Json written = co_await std::move(editing);
    const QStringList words = decodeJsonValue<QList<QString>>(written["custom_vocabulary"]);
    if (!m_service)
        co_return words;
    // Comes before the reload, so the revision moves on even if that load fails. An empty edit
    // returned earlier and leaves it unchanged.
    bumpVocabularyRevision();
    co_await loadUserProfile();
    co_return words;
}

QCoro::Task<QList<VocabularyReplacement>> ProfileGateway::saveVocabularyReplacements(ListEdit<VocabularyReplacement> edit)
{
    const QUuid userId = requireUserId();
    if (edit.isEmpty())
        co_return m_service->userProfile() ? VocabularyReplacement::sanitized(m_service->userProfile()->vocabularyReplacements.value_or(
                                                 QList<VocabularyReplacement>()))
                                           : QList<VocabularyReplacement>();
    const QDateTime at = now();
    QCoro::Task<Json> editing = editOwnListColumn(userId, QStringLiteral("vocabulary_replacements"), [edit, at](const Json &stored) {
        QList<VocabularyReplacement> current;
        // A damaged entry stored elsewhere is dropped as sanitizing drops it, not a reason to refuse the edit.
        if (stored.is_array())
            for (const Json &pair : stored)
                if (pair.is_object() && pair.contains("from") && pair.contains("to") && pair["from"].is_string() && pair["to"].is_string())
                    current.append(VocabularyReplacement::fromJson(pair));
        return ReplacementsUpdate{VocabularyReplacement::edited(current, edit), at}.toJson();
    });
    const Json written = co_await std::move(editing);
    const QList<VocabularyReplacement> replacements =
        decodeJsonValue<QList<VocabularyReplacement>>(written["vocabulary_replacements"]);
    if (!m_service)
        co_return replacements;
    bumpVocabularyRevision();
    co_await loadUserProfile();
    co_return replacements;
}

// An absent name is left out of the body and keeps its column, while a blank one clears it:
// fullName " Sam " with username "" sends full_name "Sam" and username null.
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

// The reload is also what carries the new value into the shared preferences; this method does not
// write the mirror itself.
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
    // Called only for its throw; the id is not among the parameters sent to the server function.
    requireUserId();
    if (answers.isEmpty())
        co_return;
    Json params = JsonWriter().set("p_answers", answersJson(answers)).take();
    const PostgrestQuery call = m_service->client().rpc(QStringLiteral("merge_onboarding_answers"), std::move(params));
    QCoro::Task<BackendResponse> sent = call.execute();
    co_await std::move(sent);
}

// Overwrites the whole column, so answers missing from the map are lost, where
// mergeOnboardingAnswers hands them to a server function instead. The published profile keeps its
// old answers until the next load.
QCoro::Task<> ProfileGateway::replaceOnboardingAnswers(OnboardingAnswers answers)
{
    const QUuid userId = requireUserId();
    Json body = Json::object();
    body["onboarding_answers"] = answersJson(answers);
    body["updated_at"] = nowText().toStdString();
    co_await updateOwnRow(userId, std::move(body));
}

// One matching row is enough to answer, hence the limit. A failed request or decoding throws and
// is not reported as false.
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
