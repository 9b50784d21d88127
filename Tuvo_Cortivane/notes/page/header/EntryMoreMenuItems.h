#pragma once

#include "MacNoteTab.h"

#include "notes/ArtifactKind.h"
#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// What a note's more-menu offers: the items in order, each enabled or not, and the help text; all a
// function of the page's state at the moment, so an open menu follows every change.
namespace EntryMoreMenuItems {

enum class Item {
    retry,
    regenerateExtra,
    removeExtra,
    translateAgain,
    editSummary,
    linkNote,
    regenerateSummary,
    regenerateTranscription,
    deleteNote,
    removeFromList,
};

// One row; a divider has no item.
struct Row
{
    std::optional<Item> item;
    QString title;
    QString symbol;
    bool enabled = true;
    bool destructive = false;

    bool isDivider() const { return !item; }
    friend bool operator==(const Row &, const Row &) = default;
};

// The page's state the menu reads.
struct PageState
{
    JournalEntry entry;
    bool isOwner = true;
    bool canEdit = true;
    MacNoteTab selectedTab = MacNoteTab::summary();
    std::optional<QString> summaryLanguage;
    bool isRetrying = false;
    QList<ArtifactKind> extrasInFlight;
    bool isTranslating = false;

    static PageState of(const ChatDetailViewModel &page);
};

QList<Row> rows(const PageState &state);
QString helpText(const PageState &state);

// The stable name QML hands back ("retry", "deleteNote", …).
QString toString(Item item);
std::optional<Item> parseItem(QStringView text);
// Rows as maps {item, title, symbol, enabled, destructive, divider} for the view.
QVariantList toVariantList(const QList<Row> &rows);

} // namespace EntryMoreMenuItems

} // namespace quorvel
