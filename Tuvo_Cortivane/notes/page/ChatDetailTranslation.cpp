/*
 * Turns a chosen language into either a switch to a stored translation or one backend request
 * whose result is shown on the note's live pages. translateSummary decides and marks the note as
 * translating; runTranslation waits for the answer and clears the mark. The sheet's request waits
 * first and then takes the same path, unforced.
 */
#include "ChatDetailTranslation.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "notes/TranslationKey.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ChatDetailTranslation::ChatDetailTranslation(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailTranslation::setSummaryLanguage(std::optional<QString> language)
{
    m_summaryLanguage = std::move(language);
    Q_EMIT m_page.summaryLanguageChanged();
}

void ChatDetailTranslation::translateSummary(const QString &languageName, bool force)
{
    const QString name = trimmedWhitespaceAndNewlines(languageName);
    if (!m_page.extras().isOwnedAndSettled() || name.isEmpty())
        return;
    const JournalEntry &entry = m_page.entry();
    // One translation per note, whichever page asked.
    if (m_page.m_extrasInFlight.isTranslating(entry.id)) {
        m_page.sheets().showPageToast(u"Still translating. One at a time."_s);
        return;
    }
    // Comes after the busy check, so a refused request leaves the reader on the current tab.
    m_page.setSelectedTab(MacNoteTab::summary());
    const QString key = TranslationKey::canonicalKey(name);
    if (!force && TranslationKey::lookup(entry.translations, name)) {
        setSummaryLanguage(key);
        return;
    }
    // Marked before the coroutine is called, because a QCoro task runs at once up to its first
    // suspension. A second request for this note, from any page, then finds the mark.
    m_page.m_extrasInFlight.startTranslating(entry.id);
    fireAndForget(runTranslation(entry.id, name, force, key), u"ChatDetailVM"_s);
}

void ChatDetailTranslation::translateSummaryAfterSheet(const QString &languageName)
{
    fireAndForget(runSheetTranslation(m_page.weak_from_this(), &m_page.m_clock, languageName), u"ChatDetailVM"_s);
}

// Static and given a weak page, so the wait does not keep a closed page alive; if the page is gone
// afterwards, nothing is requested. The clock is a raw pointer and must outlive the wait.
QCoro::Task<> ChatDetailTranslation::runSheetTranslation(std::weak_ptr<ChatDetailViewModel> page, Clock *clock, QString name)
{
    // The sheet's closing animation runs first.
    co_await clock->sleep(sheetTranslationDelay);
    if (const std::shared_ptr<ChatDetailViewModel> live = page.lock())
        live->translation().translateSummary(name, false);
}

QCoro::Task<> ChatDetailTranslation::runTranslation(QUuid entryId, QString name, bool force, QString key)
{
    // Held until the end: the result reaches whichever page of the note is live then.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    std::optional<EntryArtifactWrite> translated;
    std::exception_ptr failure;
    try {
        QCoro::Task<EntryArtifactWrite> translating = m_page.m_backend.translate(entryId, name, force);
        translated = co_await std::move(translating);
    } catch (...) {
        failure = std::current_exception();
    }
    // Either translated or failure is set here, never both.
    if (translated) {
        ChatDetailViewModel *live = m_page.extras().applyArtifactWriteToLivePages(*translated, entryId);
        for (ChatDetailViewModel *page : m_page.extras().livePages(entryId))
            page->translation().setSummaryLanguage(key);
        m_page.announceEntriesChanged();
        if (live)
            live->sheets().showPageToast(u"Translated to "_s + TranslationKey::displayName(key));
    } else {
        m_page.extras().reportExtraFailure(failure, u"translate the summary"_s, entryId);
    }
    // Reached after success and after a caught failure alike, and only once the outcome is shown,
    // so no new request starts before that.
    m_page.m_extrasInFlight.finishTranslating(entryId);
}

} // namespace quorvel
