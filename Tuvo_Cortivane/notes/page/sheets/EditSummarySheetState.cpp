/*
 * Holds the text of the summary sheet and saves it through the page model. save marks the sheet as
 * saving and starts a coroutine that keeps the model alive, and finish receives the outcome as a
 * string, where empty means success. canSave depends on both the text and the saving flag, so both
 * setters announce it.
 */
#include "EditSummarySheetState.h"

#include "ChatDetailViewModel.h"

#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

namespace quorvel {

struct EditSummarySave
{
    static QCoro::Task<> run(std::shared_ptr<ChatDetailViewModel> page, QPointer<EditSummarySheetState> sheet, QString text)
    {
        QString failure;
        try {
            QCoro::Task<> saving = page->updateSummary(text);
            co_await std::move(saving);
        } catch (...) {
            // The exception has to be turned into text inside the handler, where current_exception
            // still refers to it.
            failure = failureDescription(std::current_exception());
        }
        if (sheet)
            sheet->finish(failure);
    }
};

EditSummarySheetState::EditSummarySheetState(QObject *parent)
    : QObject(parent)
{
}

QObject *EditSummarySheetState::pageObject() const
{
    return m_page.data();
}

void EditSummarySheetState::setPageObject(QObject *page)
{
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (m_page == model)
        return;
    m_page = model;
    if (model) {
        // Taken once, unchanged: later changes of the note do not reach an open sheet.
        const JournalEntry &entry = model->entry();
        // A live summary wins whenever it is present, even as an empty string; the AI summary is
        // used only without one.
        setText(entry.liveSummary ? *entry.liveSummary : entry.aiSummary.value_or(QString()));
    }
    Q_EMIT pageChanged();
}

void EditSummarySheetState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    Q_EMIT canSaveChanged();
}

bool EditSummarySheetState::canSave() const
{
    return !m_saving && !trimmedWhitespaceAndNewlines(m_text).isEmpty();
}

void EditSummarySheetState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT isSavingChanged();
    Q_EMIT canSaveChanged();
}

void EditSummarySheetState::save()
{
    if (!canSave() || !m_page)
        return;
    auto page = m_page->weak_from_this().lock();
    if (!page)
        return;
    // Set before the coroutine starts: if the save ended without waiting, finish would otherwise
    // clear the flag too early.
    setSaving(true);
    fireAndForget(EditSummarySave::run(page, this, m_text), QStringLiteral("summary save"));
}

void EditSummarySheetState::finish(const QString &error)
{
    if (error.isEmpty()) {
        // On failure the sheet stays open with the typed text, so the user can try again.
        Q_EMIT dismissed();
    } else if (m_error != error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
    setSaving(false);
}

} // namespace quorvel
