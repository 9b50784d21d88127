/*
 * Builds a note's menu as plain values and translates it to and from the text the view works with.
 * items decides which rows appear and in what order from its inputs alone, and toVariantList
 * flattens them for QML. The view sends back an action's text, which parseAction turns into an
 * Action again, so toString and parseAction must agree on each name.
 */
#include "EntryListRowItems.h"

#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/ProcessingStall.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::EntryListRowItems {

namespace {

// An Item without an action is what isDivider recognises as a divider.
Item rowItemsDivider()
{
    return Item{};
}

Item rowItemsAction(Action action, QString title, bool destructive = false)
{
    return Item{action, std::move(title), destructive, {}};
}

} // namespace

QString summaryText(const JournalEntry &entry)
{
    if (entry.liveSummary)
        return *entry.liveSummary;
    if (entry.aiSummary)
        return *entry.aiSummary;
    return QString();
}

// Real content is enough without a summary, since copiedSummary can fall back to the content
// preview. A note with no summary text and just placeholder content offers neither copying nor
// sharing.
bool hasSummaryToCopy(const JournalEntry &entry)
{
    return !summaryText(entry).isEmpty() || !hasPlaceholderContent(entry);
}

QString copiedSummary(const JournalEntry &entry)
{
    if (entry.liveSummary)
        return *entry.liveSummary;
    if (entry.aiSummary)
        return *entry.aiSummary;
    return contentPreview(entry);
}

QList<Item> items(const Inputs &inputs)
{
    const JournalEntry &entry = inputs.entry;
    QList<Item> list;
    const bool copyItems = hasSummaryToCopy(entry);
    if (copyItems) {
        list.append(rowItemsAction(Action::copySummary, u"Copy Summary"_s));
        list.append(rowItemsAction(Action::share, u"Share…"_s));
    }
    // Someone else's note: only copying and sharing.
    if (inputs.share)
        return list;

    // The divider separates the copy group from what follows; without that group the menu would
    // begin with a line.
    if (copyItems)
        list.append(rowItemsDivider());
    const std::optional<EntryFailure> failure = EntryFailure::forEntry(entry);
    // A stalled note has not failed, so it gets Retry just when ProcessingStall knows a way to
    // retry it.
    const bool stalledRetry = inputs.stalled && ProcessingStall::retryRoute(entry);
    if ((failure && failure->remedy.kind() == EntryFailure::Remedy::Kind::retry) || stalledRetry) {
        list.append(rowItemsAction(Action::retry, u"Retry"_s));
        list.append(rowItemsDivider());
    }

    Item projects = rowItemsAction(Action::moveToProject, u"Move to Project"_s);
    projects.choices.append(Choice{false, std::nullopt, u"None"_s, true});
    projects.choices.append(Choice{true, std::nullopt, QString(), true});
    // The project the note is already in is listed but disabled: for a note in project A, A is
    // greyed out and B can be chosen. A note without a project leaves them all enabled.
    for (const Project &project : inputs.projects) {
        projects.choices.append(
            Choice{false, project.id, project.emoji + u"  "_s + project.name, entry.projectId != project.id});
    }
    list.append(projects);

    // Folders belong to a project, so the submenu is left out for a note without one and for a
    // project that has no folders.
    if (entry.projectId && !inputs.foldersOfProject.isEmpty()) {
        Item folders = rowItemsAction(Action::moveToFolder, u"Move to Folder"_s);
        folders.choices.append(Choice{false, std::nullopt, u"Unsorted"_s, true});
        folders.choices.append(Choice{true, std::nullopt, QString(), true});
        for (const ThemeSummary &folder : inputs.foldersOfProject)
            folders.choices.append(Choice{false, folder.id, folder.name, true});
        list.append(folders);
    }

    if (canRetryTranscription(entry))
        list.append(rowItemsAction(Action::regenerateSummary, u"Regenerate Summary"_s));
    list.append(rowItemsDivider());
    list.append(rowItemsAction(Action::deleteEntry, u"Delete Entry"_s, true));
    return list;
}

QString toString(Action action)
{
    switch (action) {
    case Action::copySummary:
        return u"copySummary"_s;
    case Action::share:
        return u"share"_s;
    case Action::retry:
        return u"retry"_s;
    case Action::moveToProject:
        return u"moveToProject"_s;
    case Action::moveToFolder:
        return u"moveToFolder"_s;
    case Action::regenerateSummary:
        return u"regenerateSummary"_s;
    case Action::deleteEntry:
        return u"deleteEntry"_s;
    }
    return QString();
}

// Compares against toString instead of repeating the names. A new Action must also be added to
// this list, or its text will not be recognised.
std::optional<Action> parseAction(QStringView text)
{
    for (Action action : {Action::copySummary, Action::share, Action::retry, Action::moveToProject,
                          Action::moveToFolder, Action::regenerateSummary, Action::deleteEntry}) {
        if (text == toString(action))
            return action;
    }
    return std::nullopt;
}

// A missing target or action becomes an empty string. EntryListRowState::choose reads an empty
// target as none again, so "None" and "Unsorted" survive the trip through the view.
QVariantList toVariantList(const QList<Item> &items)
{
    QVariantList list;
    for (const Item &item : items) {
        QVariantList choices;
        for (const Choice &choice : item.choices) {
            choices.append(QVariantMap{{u"target"_s, choice.target ? upperText(*choice.target) : QString()},
                                       {u"title"_s, choice.title},
                                       {u"enabled"_s, choice.enabled},
                                       {u"divider"_s, choice.divider}});
        }
        list.append(QVariantMap{{u"action"_s, item.action ? toString(*item.action) : QString()},
                                {u"title"_s, item.title},
                                {u"destructive"_s, item.destructive},
                                {u"divider"_s, item.isDivider()},
                                {u"choices"_s, choices}});
    }
    return list;
}

} // namespace quorvel::EntryListRowItems
