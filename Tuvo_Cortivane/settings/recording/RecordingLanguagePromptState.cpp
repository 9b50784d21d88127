/*
 * Reads the profile's recording languages into a selection and a set of others, rebuilds the lists
 * the sheet shows from these two on every read, and sends the answer back through injected
 * functions. The default constructor fills those functions with calls to the shared service.
 * loadFromProfile has to run before save, because the edit sent for the others is worked out
 * against the list it stored. save claims the saving flag and hands over to the coroutine write,
 * which may outlive the object and reports back through savingChanged and saved.
 */
#include "RecordingLanguagePromptState.h"

#include "account/ProfileGateway.h"
#include "capture/RecordingLanguage.h"
#include "gateway/SupabaseService.h"
#include "FirstRunPromptKeys.h"
#include "preferences/SettingsPreferences.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/ErrorDescription.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const Logger &languagePromptLog()
{
    static const Logger logger(u"RecordingLanguagePrompt"_s);
    return logger;
}

// Each write holds its own gateway over the shared service, so a sheet gone meanwhile takes nothing away.
QCoro::Task<> savePrimaryToProfile(std::optional<QString> code)
{
    ProfileGateway profiles(SupabaseService::shared());
    QCoro::Task<> save = profiles.savePrimaryRecordingLanguage(std::move(code));
    co_await std::move(save);
}

// Drops the list the gateway returns, so that the signature fits Collaborators; the list loaded
// earlier is not updated from it.
QCoro::Task<> saveAdditionalToProfile(ListEdit<QString> edit)
{
    ProfileGateway profiles(SupabaseService::shared());
    QCoro::Task<QStringList> save = profiles.saveAdditionalRecordingLanguages(std::move(edit));
    co_await std::move(save);
}

RecordingLanguagePromptState::Collaborators languagePromptServices()
{
    // Filled by position, so the order here must match the fields of Collaborators. The
    // preferences are held by reference and must outlive the state.
    return {SettingsPreferences::standard(),
            []() -> std::optional<QString> {
                const std::optional<UserProfile> &profile = SupabaseService::shared().userProfile();
                return profile ? profile->primaryRecordingLanguage : std::nullopt;
            },
            [] { return ProfileGateway(SupabaseService::shared()).additionalRecordingLanguages(); },
            savePrimaryToProfile, saveAdditionalToProfile};
}

// True when the write went through; the failure's text goes to the log only.
QCoro::Task<bool> languageWriteSucceeded(QCoro::Task<> write, QString what)
{
    // The failure arrives as a value, so one failed write doesn't end the calling coroutine.
    QCoro::Task<CallFailure> outcome = failureOf(std::move(write));
    const CallFailure failure = co_await std::move(outcome);
    if (failure.error)
        languagePromptLog().warning(u"⚠️", u"Saving the "_s + what + u" failed: "_s + describeError(failure.error));
    co_return !failure.error;
}

} // namespace

RecordingLanguagePromptState::RecordingLanguagePromptState(QObject *parent)
    : RecordingLanguagePromptState(languagePromptServices(), parent)
{
}

RecordingLanguagePromptState::RecordingLanguagePromptState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_services(std::move(collaborators))
{
}

QVariantList RecordingLanguagePromptState::options() const
{
    QVariantList rows;
    for (const RecordingLanguage::Option &option : RecordingLanguage::options())
        rows.append(QVariantMap{{u"code"_s, option.code}, {u"label"_s, option.label}});
    return rows;
}

void RecordingLanguagePromptState::setSelection(const QString &code)
{
    // A code without a label is refused, which keeps the selection one of the options.
    if (code == m_selection || !RecordingLanguage::label(code))
        return;
    m_selection = code;
    Q_EMIT choicesChanged();
}

int RecordingLanguagePromptState::selectionIndex() const
{
    const QList<RecordingLanguage::Option> &all = RecordingLanguage::options();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).code == m_selection)
            return int(i);
    }
    return 0;
}

QVariantList RecordingLanguagePromptState::additionalItems() const
{
    QVariantList rows;
    for (const RecordingLanguage::Option &option : RecordingLanguage::options()) {
        if (option.code == m_selection)
            continue;
        rows.append(QVariantMap{
            {u"code"_s, option.code}, {u"label"_s, option.label}, {u"checked"_s, m_additional.contains(option.code)}});
    }
    return rows;
}

// Walks the options because a QSet has no order of its own. A language that becomes the selection
// stays in the set and is only skipped here: with "de" and "fr" switched on, selecting "de" gives
// just "fr", and selecting "en" again brings "de" back.
QStringList RecordingLanguagePromptState::chosenAdditionalCodes() const
{
    QStringList codes;
    for (const RecordingLanguage::Option &option : RecordingLanguage::options()) {
        if (m_additional.contains(option.code) && option.code != m_selection)
            codes.append(option.code);
    }
    return codes;
}

QString RecordingLanguagePromptState::additionalTitle() const
{
    return RecordingLanguage::displayList(chosenAdditionalCodes());
}

void RecordingLanguagePromptState::loadFromProfile()
{
    const std::optional<QString> primary = m_services.profilePrimaryLanguage ? m_services.profilePrimaryLanguage() : std::nullopt;
    // A missing primary, or one that is not an option, falls back to "en".
    m_selection = primary && RecordingLanguage::label(*primary) ? *primary : u"en"_s;
    const QStringList others = m_services.profileAdditionalLanguages ? m_services.profileAdditionalLanguages() : QStringList();
    m_loadedAdditional = others;
    m_additional = QSet<QString>(others.cbegin(), others.cend());
    Q_EMIT choicesChanged();
}

void RecordingLanguagePromptState::setAdditional(const QString &code, bool on)
{
    // An unchanged state emits nothing, so a control writing back its own value causes no further
    // update.
    if (on == m_additional.contains(code))
        return;
    if (on)
        m_additional.insert(code);
    else
        m_additional.remove(code);
    Q_EMIT choicesChanged();
}

void RecordingLanguagePromptState::save(std::optional<QString> primary)
{
    // A second call while a write is running is dropped; write clears the flag when it finishes.
    if (m_isSaving)
        return;
    // Before any network call: the question counts as asked even when the write fails.
    m_services.defaults.setBool(FirstRunPromptKeys::recordingLanguageAsked, true);
    m_isSaving = true;
    m_saveError.clear();
    Q_EMIT savingChanged();
    // An empty choice leaves the stored others as they are; otherwise what was switched on and off.
    const QStringList chosen = primary ? chosenAdditionalCodes() : QStringList();
    ListEdit<QString> additional = chosen.isEmpty() ? ListEdit<QString>() : ListEdit<QString>::between(m_loadedAdditional, chosen);
    fireAndForget(write(std::move(primary), std::move(additional)), u"RecordingLanguagePrompt.save"_s);
}

QCoro::Task<> RecordingLanguagePromptState::write(std::optional<QString> primary, ListEdit<QString> additional)
{
    QPointer<RecordingLanguagePromptState> self(this);
    // Both functions are copied into the coroutine before the first wait, since the object, and
    // m_services with it, may be gone afterwards.
    const auto savePrimary = m_services.savePrimaryLanguage;
    const auto saveAdditional = m_services.saveAdditionalLanguages;
    QCoro::Task<bool> primaryWrite = languageWriteSucceeded(savePrimary(primary), u"primary recording language"_s);
    bool allWritten = co_await std::move(primaryWrite);
    if (!additional.isEmpty()) {
        QCoro::Task<bool> othersWrite = languageWriteSucceeded(saveAdditional(additional), u"additional recording languages"_s);
        // The others are sent and awaited even when the primary failed, and both results count:
        // false for the primary and true for the others gives false, so the error line shows and
        // saved isn't emitted. Trying again sends both.
        allWritten = co_await std::move(othersWrite) && allWritten;
    }
    // No member may be touched after a wait until this check has passed.
    if (!self)
        co_return;
    // Cleared before the signals go out, so that handlers see the finished state and save can be
    // called again.
    m_isSaving = false;
    m_saveError = allWritten ? QString() : failedSaveLine;
    Q_EMIT savingChanged();
    if (allWritten)
        Q_EMIT saved();
}

} // namespace quorvel
