#pragma once

#include "people/UserProfile.h"
#include "people/VocabularyReplacement.h"
#include "support/ListEdit.h"
#include "support/Logger.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class SupabaseService;

using OnboardingAnswers = QMap<QString, QStringList>;

// The signed-in user's profiles row: loading it into SupabaseService::userProfile and writing the
// per-user settings, each cleaned first. Filters use the user id in upper-case UUID text.
class ProfileGateway
{
public:
    static constexpr auto dictationVocabRevKey = u"dictationVocabRev";
    static constexpr auto dictationCloudSyncSharedKey = u"kbd.dictationCloudSync";
    static constexpr int maxVocabularyWords = 100;
    static constexpr int maxVocabularyWordLength = 60;

    explicit ProfileGateway(SupabaseService &service);

    // Publishes the row and mirrors the cloud-sync switch into the shared preferences; never throws.
    QCoro::Task<> loadUserProfile();
    // The same load for callers that must know it failed: throws SupabaseError(notAuthenticated) without a
    // user and the client's error otherwise (after the same log line). A row that arrives for an account no
    // longer signed in is dropped quietly.
    QCoro::Task<> loadUserProfileOrThrow();
    // The same read without publishing; absent on any failure.
    QCoro::Task<std::optional<UserProfile>> fetchUserProfile();
    QStringList additionalRecordingLanguages() const;

    // Writes throw SupabaseError(notAuthenticated) without a user and rethrow the client's error.
    QCoro::Task<> savePrimaryRecordingLanguage(std::optional<QString> code);
    // The list-valued columns change by the user's edit, never by the list the caller once read: the
    // column is read with its "updated_at", edited, cleaned and written only over that version; a write
    // the row's newer version refused reads again and applies the edit to that. Each answers the list
    // stored; an empty edit sends nothing and answers the published profile's list.
    QCoro::Task<QStringList> saveAdditionalRecordingLanguages(ListEdit<QString> edit);
    QCoro::Task<QStringList> saveCustomVocabulary(ListEdit<QString> edit);
    QCoro::Task<QList<VocabularyReplacement>> saveVocabularyReplacements(ListEdit<VocabularyReplacement> edit);
    QCoro::Task<> saveProfileNames(std::optional<QString> fullName, std::optional<QString> username);
    QCoro::Task<> saveDeleteAudioAfterTranscription(bool enabled);
    QCoro::Task<> saveDictationCloudSync(bool enabled);
    // Returns quietly without a user; no reload.
    QCoro::Task<> saveProfileTimeZone(QString timeZoneId);
    // Nothing is sent for an empty map (but a missing user still throws); no reload.
    QCoro::Task<> mergeOnboardingAnswers(OnboardingAnswers answers);
    QCoro::Task<> replaceOnboardingAnswers(OnboardingAnswers answers);
    // False without a user (and without a query).
    QCoro::Task<bool> hasIOSDevice();

    // Cleaning rules (pure).
    static std::optional<QString> cleanPrimaryLanguage(const std::optional<QString> &code);
    static QStringList cleanLanguageCodes(const QStringList &codes);
    static QStringList cleanVocabularyWords(const QStringList &words);

private:
    QUuid requireUserId() const;
    QCoro::Task<> updateOwnRow(QUuid userId, Json body);
    // Reads `column` and the version of the user's row, and writes bodyFor(the column's value) only over
    // that version, reading again after a refusal (a few times at most); answers the body written.
    QCoro::Task<Json> editOwnListColumn(QUuid userId, QString column, std::function<Json(const Json &stored)> bodyFor);
    static constexpr int maxEditAttempts = 5;
    QCoro::Task<UserProfile> selectProfile(QUuid userId);
    void bumpVocabularyRevision();
    QString nowText() const;
    QDateTime now() const;

    QPointer<SupabaseService> m_service;
    Logger m_log{QStringLiteral("Profile")};
    // Whose switch the shared "kbd.dictationCloudSync" mirror holds (known once a load succeeded here).
    std::optional<QUuid> m_mirroredUserId;
};

} // namespace quorvel
