#pragma once

#include "notes/ArtifactKind.h"
#include "notes/AutosaveField.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The edited texts of one note page's extras (the LinkedIn post, the e-mail draft and the hand-off brief):
// the drafts the user typed, what the backend holds of each, and their 0.8 s autosave. Called by the
// extras' tabs, the page's closing save and the rest of the page model; every change of the drafts is the
// page's `artifactDraftsChanged`. A draft is owed (kept past the page) until the backend takes it and is
// written only while the owner edits a note that is still there; a text that came from elsewhere (made,
// regenerated, adopted) replaces the draft and drops the outcome of writes under way.
class ChatDetailExtraDrafts
{
public:
    static constexpr Clock::Duration artifactSaveDelay{800};
    enum class ArtifactWriteResult { saved, failed, skipped };

    ChatDetailExtraDrafts(ChatDetailViewModel &page, const JournalEntry &entry);
    ~ChatDetailExtraDrafts();

    const std::map<ArtifactKind, QString> &artifactDrafts() const { return m_artifactDrafts; }
    void setArtifactDrafts(std::map<ArtifactKind, QString> drafts);
    // Words the owed edits hold for the kind, shown as a draft not yet written.
    void restoreDraft(ArtifactKind kind, const QString &text);
    // The draft (even empty), else the note's text of the kind.
    QString artifactText(ArtifactKind kind) const;
    // The draft trimmed, else the kind's saved text; "" for a kind without autosave.
    QString artifactAutosaveValue(ArtifactKind kind) const;
    void updateArtifactDraft(ArtifactKind kind, const QString &text);
    void scheduleArtifactAutosave(ArtifactKind kind);
    void cancelArtifactAutosave(ArtifactKind kind);
    void cancelAllArtifactAutosaves();
    bool hasPendingArtifactSave(ArtifactKind kind) const;
    QCoro::Task<> flushArtifactAutosave(ArtifactKind kind);
    bool isArtifactSaved(ArtifactKind kind) const;
    const AutosaveField<QString> *artifactAutosave(ArtifactKind kind) const;
    QCoro::Task<ArtifactWriteResult> writeArtifact(QString text, ArtifactKind kind);
    // A text that came from elsewhere: the draft goes, the text counts as saved, writes under way are dropped.
    void recordArtifactSaved(ArtifactKind kind, const QString &text);
    // A text the backend already holds and no draft stands for: saved, writes under way dropped.
    void markArtifactSaved(ArtifactKind kind, const QString &text);
    void setArtifactLocally(ArtifactKind kind, const std::optional<JournalEntry> &copy);
    // A removal the backend refused: the kind comes back from `removedFrom` unless the page holds one again.
    void putBackRemovedArtifact(ArtifactKind kind, const JournalEntry &removedFrom);
    // A fresh server copy: a kind whose copy the page may take drops its draft, the others keep the
    // page's text in `adopted`.
    void adoptServerArtifacts(JournalEntry &adopted, const JournalEntry &incoming);

    static QString saveFailureBanner(ArtifactKind kind);
    static QString lastChangeFailureText(ArtifactKind kind, const QString &reason);
    static QString lastChangeOfflineText(ArtifactKind kind);
    static bool isSaveFailureBanner(const std::optional<QString> &text, ArtifactKind kind);

private:
    ChatDetailViewModel &m_page;
    std::map<ArtifactKind, QString> m_artifactDrafts;
    std::map<ArtifactKind, AutosaveField<QString>> m_artifactAutosaves;
    std::map<ArtifactKind, std::unique_ptr<ClockTimer>> m_artifactSaveTasks;
    std::map<ArtifactKind, int> m_artifactTextGenerations;
};

} // namespace quorvel
