#include "ChatDetailViewModel.h"

#include "MacExtrasInFlight.h"

#include "notes/TranslationKey.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

void ChatDetailViewModel::translateSummary(const QString &languageName, bool force)
{
    const QString name = trimmedWhitespaceAndNewlines(languageName);
    if (!isOwnedAndSettled() || name.isEmpty())
        return;
    // One translation per note, whichever page asked.
    if (m_extrasInFlight.isTranslating(m_entry.id)) {
        showPageToast(u"Still translating. One at a time."_s);
        return;
    }
    setSelectedTab(MacNoteTab::summary());
    const QString key = TranslationKey::canonicalKey(name);
    if (!force && TranslationKey::lookup(m_entry.translations, name)) {
        setSummaryLanguage(key);
        return;
    }
    m_extrasInFlight.startTranslating(m_entry.id);
    fireAndForget(runTranslation(m_entry.id, name, force, key), u"ChatDetailVM"_s);
}

void ChatDetailViewModel::translateSummaryAfterSheet(const QString &languageName)
{
    fireAndForget(runSheetTranslation(weak_from_this(), &m_clock, languageName), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailViewModel::runSheetTranslation(std::weak_ptr<ChatDetailViewModel> page, Clock *clock, QString name)
{
    // The sheet's closing animation runs first.
    co_await clock->sleep(sheetTranslationDelay);
    if (const std::shared_ptr<ChatDetailViewModel> live = page.lock())
        live->translateSummary(name, false);
}

QCoro::Task<> ChatDetailViewModel::runTranslation(QUuid entryId, QString name, bool force, QString key)
{
    // Held until the end: the result reaches whichever page of the note is live then.
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    std::optional<EntryArtifactWrite> translated;
    std::exception_ptr failure;
    try {
        QCoro::Task<EntryArtifactWrite> translating = m_backend.translate(entryId, name, force);
        translated = co_await std::move(translating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (translated) {
        ChatDetailViewModel *live = applyArtifactWriteToLivePages(*translated, entryId);
        for (ChatDetailViewModel *page : livePages(entryId))
            page->setSummaryLanguage(key);
        announceEntriesChanged();
        if (live)
            live->showPageToast(u"Translated to "_s + TranslationKey::displayName(key));
    } else {
        reportExtraFailure(failure, u"translate the summary"_s, entryId);
    }
    m_extrasInFlight.finishTranslating(entryId);
}

} // namespace quorvel
