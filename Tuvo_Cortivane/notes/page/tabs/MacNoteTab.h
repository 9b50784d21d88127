#pragma once

#include "notes/ArtifactKind.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

struct ActionItemProposal;
struct JournalEntry;
struct JournalTask;
struct MeetingMetadata;

// Where the summary tab's copy text came from.
enum class SummaryCopyOrigin { translation, summary, note };

// One tab of a note page: a generated artifact, the summary, the tasks or the source. Equal by case and,
// for an artifact, by kind; the value itself is the tab's identity.
struct MacNoteTab
{
    enum class Case { artifact, summary, tasks, source };

    Case tab = Case::summary;
    ArtifactKind kind = ArtifactKind::linkedIn; // read only for `artifact`

    static MacNoteTab artifact(ArtifactKind kind) { return {Case::artifact, kind}; }
    static MacNoteTab summary() { return {Case::summary}; }
    static MacNoteTab tasks() { return {Case::tasks}; }
    static MacNoteTab source() { return {Case::source}; }

    friend bool operator==(const MacNoteTab &a, const MacNoteTab &b)
    {
        return a.tab == b.tab && (a.tab != Case::artifact || a.kind == b.kind);
    }

    // Performs the copy of the text it captured and answers the confirmation ("Summary copied").
    using CopyAction = std::function<QString()>;

    // No tabs for a typed note without a summary; else summary, tasks, source, then the artifacts the note
    // shows or that are being generated, in kind order.
    static QList<MacNoteTab> tabs(const JournalEntry &note, const QList<ArtifactKind> &generating);
    static QString title(const MacNoteTab &tab, const JournalEntry &note);
    // What the page's copy button does for the tab; nothing when there is nothing to copy. The meeting's
    // metadata and proposals are all the rules read of the page's meeting model.
    static std::optional<CopyAction> copyAction(const MacNoteTab &tab, const JournalEntry &note,
                                                const std::optional<QString> &translationLanguage,
                                                const QList<JournalTask> &tasks,
                                                const std::optional<MeetingMetadata> &meeting,
                                                const QList<ActionItemProposal> &proposals);

    static std::optional<std::pair<QString, SummaryCopyOrigin>>
    summaryCopyText(const JournalEntry &note, const std::optional<QString> &translationLanguage);
    static QString tasksCopyText(const JournalEntry &note, const QList<JournalTask> &tasks,
                                 const QList<ActionItemProposal> &proposals);
    static QString sourceCopyText(const JournalEntry &note, const std::optional<MeetingMetadata> &meeting);
};

} // namespace quorvel
