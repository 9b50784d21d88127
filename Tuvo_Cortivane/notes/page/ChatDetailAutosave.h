#pragma once

#include "editing/EditMadeOver.h"
#include "editing/OwedEdits.h"
#include "notes/AutosaveField.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The title and text of one note page as typed, their autosave and what the backend still owes them.
// Called by the page's editors, its state and the rest of the page model; every change is the page's
// `titleDraftChanged`, `bodyMarkdownChanged`, `isSavingManualEntryChanged`, `manualEntryErrorChanged` or
// `unsavedNoticeChanged`. Promises: a title or text the backend has not taken stays owed past the page and
// is sent again, only over the version of the note it was made on; a write refused because the note
// changed elsewhere keeps the newer value and offers the user's words back; a note found deleted elsewhere
// takes no more writes; a started write ends even after its page closed.
class ChatDetailAutosave
{
public:
    static constexpr int historyLimit = 32;
    static constexpr Clock::Duration titleSaveDelay{600};
    static constexpr Clock::Duration bodySaveDelay{700};

    ChatDetailAutosave(ChatDetailViewModel &page, const JournalEntry &entry);

    // What the backend had not taken when the page opened comes into the editors and is written from here.
    void takeOwedEdits();
    // The pending debounces end with the page.
    void cancelPendingSaves();

    const QString &titleDraft() const { return m_titleDraft; }
    void setTitleDraft(const QString &title);
    const QString &bodyMarkdown() const { return m_bodyMarkdown; }
    void setBodyMarkdown(const QString &markdown);
    bool isSavingManualEntry() const { return m_isSavingManualEntry; }
    const std::optional<QString> &manualEntryError() const { return m_manualEntryError; }
    void setManualEntryError(std::optional<QString> error);
    // The page's line while a failed title or text edit is still owed to the backend; empty otherwise.
    QString unsavedNotice() const;
    // The owed edits found the note deleted elsewhere and offered its words: the page writes nothing more.
    bool isNoteGone() const { return m_noteGone; }

    void scheduleTitleSave();
    void scheduleBodySave();
    QCoro::Task<> saveManualEntry();
    QCoro::Task<> saveBody();
    // The title trimmed; the saved title when that is blank (a blank title is never written).
    QString localTitle() const;
    QCoro::Task<bool> writeTitle(QString title);
    QCoro::Task<bool> writeBody(QString text);
    // The detached write with its failure log line and sentence; true when it succeeded.
    QCoro::Task<bool> writeEdit(std::function<QCoro::Task<>()> operation, QString field, QString value,
                                QString failureLog, QString failureSentence);
    static JournalEntry applyingBody(JournalEntry entry, const QString &text);
    // The note changed elsewhere since its owed edit was made: the page shows what the note holds now.
    void keepServerValue(const QString &field, const QString &refused, const QString &current);
    // Runs a write that nothing cancels; the model stays alive until it ends.
    QCoro::Task<> runDetachedWrite(std::function<QCoro::Task<>()> operation);
    const AutosaveField<QString> &titleAutosave() const { return m_titleAutosave; }
    const AutosaveField<QString> &bodyAutosave() const { return m_bodyAutosave; }
    bool hasPendingTitleSave() const { return m_titleSaveTask && m_titleSaveTask->isActive(); }
    bool hasPendingBodySave() const { return m_bodySaveTask && m_bodySaveTask->isActive(); }

    // What an edit owed now is made over: the note's version as the page knows it, the field's stored
    // value and the note's name.
    OwedEdits::Basis owedBasis(std::optional<QString> stored) const;
    // The owed edit's version when this write of `field` is a resend, else none.
    std::optional<EditMadeOver> resendOverOf(const QString &field) const;
    // The field's next write resends its owed edit (owed from before the page opened, or a failed write).
    void resendNextWrite(const QString &field) { m_resendOver.insert(field); }
    void sentOrSettled(const QString &field) { m_resendOver.remove(field); }

private:
    friend class ChatDetailServerCopies;

    // Records the title or text on the owed edits while it differs from what the backend holds.
    void oweTitle();
    void oweBody();
    // The owed edits ask this page to try its note's unsaved fields again.
    void retryOwedEdits();
    // The note is gone from the server and its words are the notice's: nothing of it is written again.
    void letNoteGo();
    void updateSavingFlag();

    ChatDetailViewModel &m_page;
    QString m_titleDraft;
    QString m_bodyMarkdown;
    bool m_isSavingManualEntry = false;
    std::optional<QString> m_manualEntryError;
    // The fields whose next write resends an owed edit: written only over the version of the note the edit
    // was made on.
    QSet<QString> m_resendOver;
    bool m_noteGone = false;
    std::unique_ptr<ClockTimer> m_titleSaveTask;
    std::unique_ptr<ClockTimer> m_bodySaveTask;
    AutosaveField<QString> m_titleAutosave;
    AutosaveField<QString> m_bodyAutosave;
};

} // namespace quorvel
