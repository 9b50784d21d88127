/*
 * Shows the profile's recording languages and saves changes to them through two queues, one for
 * the primary code and one for the additional list. A pick goes to its queue, whose save coroutine
 * writes through the shared gateway and turns backend failures into sentences fit for the page.
 * While a queue reports something pending, the getters answer with the user's choice, and
 * otherwise with the profile. Both queues and the service's profile signal end in
 * `languagesChanged`, which makes the controls read those getters again.
 */
#include "RecordingLanguageSettings.h"

#include "QueuedProfileSave.h"
#include "account/ProfileGateway.h"
#include "backend/BackendError.h"
#include "capture/RecordingLanguage.h"
#include "gateway/SupabaseService.h"
#include "support/ErrorDescription.h"
#include "support/Logger.h"

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const Logger &languageSaveLog()
{
    static const Logger logger(u"RecordingLanguage"_s);
    return logger;
}

// The server's own words (codes, table names) go to the log; the indicator's hover text says what failed.
QCoro::Task<> explainedLanguageSave(QCoro::Task<> save)
{
    // GCC 12 mishandles temporaries inside co_await expressions: every awaited operand is a named local.
    QCoro::Task<CallFailure> outcome = failureOf(std::move(save));
    // The failure arrives as a value instead of an exception, so success can leave early and the
    // rest of the coroutine deals with errors alone.
    const CallFailure failure = co_await std::move(outcome);
    if (!failure.error)
        co_return;
    try {
        // Rethrown to recover its concrete type. Only `BackendError` is reworded here; an
        // exception of another type leaves the coroutine unchanged.
        std::rethrow_exception(failure.error);
    } catch (const BackendError &error) {
        languageSaveLog().warning(u"⚠️", u"Saving a recording language failed: "_s + error.sentence());
        if (error.isTransport())
            throw QuorvelError(u"Couldn't reach the server. Check your connection and try again."_s);
        throw QuorvelError(u"Couldn't save the language. Please try again."_s);
    }
}

// The gateway is held by the save, so a page closed meanwhile does not take it away.
QCoro::Task<> savePrimaryLanguageCode(std::shared_ptr<ProfileGateway> profiles, QVariant code)
{
    const QString picked = code.toString();
    // Auto-detect is stored as no value at all, not as its code. `primaryLanguage()` does the
    // reverse and reads an absent value as `autoDetectCode`, so the two must change together.
    const std::optional<QString> stored = picked == RecordingLanguage::autoDetectCode ? std::nullopt : std::optional(picked);
    QCoro::Task<> save = explainedLanguageSave(profiles->savePrimaryRecordingLanguage(stored));
    co_await std::move(save);
}

// Awaits the gateway's save and drops the list it returns, which gives the plain `Task<>` that
// `explainedLanguageSave` accepts.
QCoro::Task<> storedAdditionalLanguages(std::shared_ptr<ProfileGateway> profiles, ListEdit<QString> edit)
{
    QCoro::Task<QStringList> save = profiles->saveAdditionalRecordingLanguages(std::move(edit));
    co_await std::move(save);
}

// `edit` is {added, removed}: every toggle so far, so the newest one waiting holds those it replaced.
QCoro::Task<> saveAdditionalLanguageCodes(std::shared_ptr<ProfileGateway> profiles, QVariant edit)
{
    const QVariantMap toggles = edit.toMap();
    ListEdit<QString> change{toggles.value(u"added"_s).toStringList(), toggles.value(u"removed"_s).toStringList()};
    QCoro::Task<> save = explainedLanguageSave(storedAdditionalLanguages(std::move(profiles), std::move(change)));
    co_await std::move(save);
}

} // namespace

RecordingLanguageSettings::RecordingLanguageSettings(SupabaseService &service, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_profiles(std::make_shared<ProfileGateway>(service))
{
    // The save callbacks capture this shared pointer and not `this`, so a save that is still
    // running needs nothing from the page object.
    const std::shared_ptr<ProfileGateway> profiles = m_profiles;
    m_languageSave = std::make_unique<QueuedProfileSave>([profiles](QVariant code) { return savePrimaryLanguageCode(profiles, std::move(code)); },
                                                        clock);
    m_additionalSave = std::make_unique<QueuedProfileSave>(
        [profiles](QVariant codes) { return saveAdditionalLanguageCodes(profiles, std::move(codes)); }, clock);
    m_profileRead = new ProfileReadNotice(service, this);
    connect(&m_service, &SupabaseService::userProfileChanged, this, &RecordingLanguageSettings::languagesChanged);
    connect(m_languageSave.get(), &QueuedProfileSave::pendingChanged, this, &RecordingLanguageSettings::languagesChanged);
    connect(m_additionalSave.get(), &QueuedProfileSave::pendingChanged, this, [this] {
        // Without this reset a finished toggle would be sent again with the next one. If "fr" was
        // added and saved, then removed on another device, a later tick of "de" would bring "fr"
        // back.
        if (!m_additionalSave->pending())
            m_additionalEdit = {};
        Q_EMIT languagesChanged();
    });
}

RecordingLanguageSettings::~RecordingLanguageSettings() = default;

QVariantList RecordingLanguageSettings::primaryOptions() const
{
    QVariantList options{QVariantMap{{u"value"_s, RecordingLanguage::autoDetectCode}, {u"label"_s, u"Auto-detect"_s}}};
    for (const RecordingLanguage::Option &option : RecordingLanguage::options())
        options.append(QVariantMap{{u"value"_s, option.code}, {u"label"_s, option.label}});
    return options;
}

QString RecordingLanguageSettings::primaryLanguage() const
{
    if (const std::optional<QVariant> pending = m_languageSave->pending())
        return pending->toString();
    // No profile loaded and a profile without a primary language both show as auto-detect.
    const std::optional<UserProfile> &profile = m_service.userProfile();
    if (!profile || !profile->primaryRecordingLanguage)
        return RecordingLanguage::autoDetectCode;
    return *profile->primaryRecordingLanguage;
}

QStringList RecordingLanguageSettings::additionalLanguages() const
{
    const QStringList stored = m_profiles->additionalRecordingLanguages();
    // The edit is applied to the stored list at each read, so a profile update during a save shows
    // too. With "en" and "de" stored, "fr" ticked and "de" unticked, the menu shows "en" and "fr".
    if (m_additionalSave->pending())
        return ProfileGateway::cleanLanguageCodes(m_additionalEdit.appliedTo(stored));
    return stored;
}

QString RecordingLanguageSettings::additionalTitle() const
{
    return RecordingLanguage::displayList(additionalLanguages());
}

QVariantList RecordingLanguageSettings::additionalItems() const
{
    const QString primary = primaryLanguage();
    const QStringList chosen = additionalLanguages();
    QVariantList items;
    for (const RecordingLanguage::Option &option : RecordingLanguage::options()) {
        // The primary language is only left out of the rows; an entry for it in the additional
        // list is not removed.
        if (option.code == primary)
            continue;
        items.append(QVariantMap{{u"code"_s, option.code}, {u"label"_s, option.label}, {u"checked"_s, chosen.contains(option.code)}});
    }
    return items;
}

void RecordingLanguageSettings::refresh()
{
    // Does nothing while signed out, as there is no profile to read.
    if (m_service.isAuthenticated())
        m_profileRead->retry();
}

void RecordingLanguageSettings::savePrimaryLanguage(const QString &code)
{
    m_languageSave->submit(code);
}

void RecordingLanguageSettings::toggleAdditionalLanguage(const QString &code)
{
    // The new state is the opposite of what is shown now, pending toggles included, so two quick
    // clicks on one language cancel out. The edit is updated before `submit`, which receives all
    // of it: ticking "fr" and then unticking "de" submits added "fr" and removed "de" together.
    m_additionalEdit.set(code, !additionalLanguages().contains(code));
    m_additionalSave->submit(QVariantMap{{u"added"_s, QStringList(m_additionalEdit.added)}, {u"removed"_s, QStringList(m_additionalEdit.removed)}});
}

} // namespace quorvel
