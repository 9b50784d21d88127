#pragma once

#include "folders/ThemeSummary.h"
#include "notes/JournalEntry.h"
#include "planning/Project.h"
#include "sharing/SharedEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>

#include <optional>

namespace quorvel {

// What a note row's actions button and context menu offer, as a function of the note, the user's projects,
// the folders of the note's project and the share through which someone else gave the note to the user.
namespace EntryListRowItems {

enum class Action {
    copySummary,
    share,
    retry,
    moveToProject,
    moveToFolder,
    regenerateSummary,
    deleteEntry,
};

// One entry of a submenu: a divider, or a target (none: "None" or "Unsorted").
struct Choice
{
    bool divider = false;
    std::optional<QUuid> target;
    QString title;
    bool enabled = true;

    friend bool operator==(const Choice &, const Choice &) = default;
};

// One row of the menu; a divider has no action.
struct Item
{
    std::optional<Action> action;
    QString title;
    bool destructive = false;
    QList<Choice> choices; // the submenu of the two move items

    bool isDivider() const { return !action; }
    friend bool operator==(const Item &, const Item &) = default;
};

struct Inputs
{
    JournalEntry entry;
    QList<Project> projects;
    // ThemeStore::themesForProject of the note's project (empty without one).
    QList<ThemeSummary> foldersOfProject;
    std::optional<SharedEntry> share;
    // Still processing past ProcessingStall's bound: offered the failed note's Retry.
    bool stalled = false;
};

// The live summary when present, else the AI summary when present, else empty.
QString summaryText(const JournalEntry &entry);
bool hasSummaryToCopy(const JournalEntry &entry);
// What "Copy Summary" copies: the summary text, else the content preview.
QString copiedSummary(const JournalEntry &entry);

QList<Item> items(const Inputs &inputs);

QString toString(Action action);
std::optional<Action> parseAction(QStringView text);
// Maps {action, title, destructive, divider, choices: [{target, title, enabled, divider}]} for the view;
// a target is upper-case id text, empty for none.
QVariantList toVariantList(const QList<Item> &items);

} // namespace EntryListRowItems

} // namespace quorvel
