#pragma once

#include "support/Clock.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The translation of one note page's summary: the language the summary is shown in (none: the original)
// and the requests that make a translation. Called by the summary tab, the page's menus and the translate
// sheet; every change of the language is the page's `summaryLanguageChanged`. One translation per note
// runs at a time, whichever page asked; a stored one is shown again without a request unless forced; the
// result reaches whichever page of the note is live when it lands.
class ChatDetailTranslation
{
public:
    // The translate sheet's request is made this long after the sheet closed.
    static constexpr Clock::Duration sheetTranslationDelay{400};

    explicit ChatDetailTranslation(ChatDetailViewModel &page);

    const std::optional<QString> &summaryLanguage() const { return m_summaryLanguage; }
    void setSummaryLanguage(std::optional<QString> language);
    void translateSummary(const QString &languageName, bool force);
    // While the page model lives, whatever became of the sheet.
    void translateSummaryAfterSheet(const QString &languageName);

private:
    QCoro::Task<> runTranslation(QUuid entryId, QString name, bool force, QString key);
    static QCoro::Task<> runSheetTranslation(std::weak_ptr<ChatDetailViewModel> page, Clock *clock, QString name);

    ChatDetailViewModel &m_page;
    std::optional<QString> m_summaryLanguage;
};

} // namespace quorvel
