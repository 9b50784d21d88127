/*
 * Keeps the typed language as entered and trims it when it is judged or sent, so the field's own
 * text is never rewritten while the user types.
 */
#include "MacTranslateOtherSheetState.h"

#include "ChatDetailViewModel.h"

#include "support/TextRules.h"

namespace quorvel {

MacTranslateOtherSheetState::MacTranslateOtherSheetState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacTranslateOtherSheetState::pageObject() const
{
    return m_page.data();
}

void MacTranslateOtherSheetState::setPageObject(QObject *page)
{
    // An object of another type casts to null, which clears the page just as passing null does.
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (m_page == model)
        return;
    m_page = model;
    Q_EMIT pageChanged();
}

void MacTranslateOtherSheetState::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}

QString MacTranslateOtherSheetState::trimmedLanguage() const
{
    return trimmedWhitespaceAndNewlines(m_language);
}

bool MacTranslateOtherSheetState::submit()
{
    const QString name = trimmedLanguage();
    // The answer depends on the name alone, by the same test as canSubmit().
    if (name.isEmpty())
        return false;
    if (m_page)
        m_page->translation().translateSummaryAfterSheet(name);
    return true;
}

} // namespace quorvel
