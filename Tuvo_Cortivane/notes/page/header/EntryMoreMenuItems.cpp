/*
 * Works out the rows of a note's menu and its help text from a PageState, which PageState::of
 * fills from the page. The rows depend first on ownership, then on the entry's status, the
 * selected tab and any work in progress. toVariantList turns them into maps that carry item names,
 * and parseItem turns such a name back into an item.
 */
#include "EntryMoreMenuItems.h"

#include "ChatDetailViewModel.h"

#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"

#include <QtCore/QVariantMap>

#include <array>

namespace quorvel::EntryMoreMenuItems {

namespace {

Row divider()
{
    return Row{};
}

Row row(Item item, QString title, QString symbol, bool enabled = true, bool destructive = false)
{
    return Row{item, std::move(title), std::move(symbol), enabled, destructive};
}

// Shared by the owner's rows, the other readers' rows and helpText, so that for a reader who is
// not the owner the help text mentions editing exactly when the row is there.
bool canEditSummary(const PageState &state)
{
    return state.canEdit && !isTextWithoutSummary(state.entry);
}

// Rows are appended in display order. The optional groups at the top each end with their own
// divider and the link row is always present, so no divider comes first and no two stand together.
void addOwnerRows(QList<Row> &rows, const PageState &state)
{
    const JournalEntry &entry = state.entry;
    const std::optional<EntryFailure> failure = EntryFailure::forEntry(entry);
    // Offered only for a failure whose remedy is a retry. While one is running the row stays in
    // place but is disabled.
    if (failure && failure->remedy.kind() == EntryFailure::Remedy::Kind::retry) {
        rows.append(row(Item::retry, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), !state.isRetrying));
        rows.append(divider());
    }
    // At most one of these two groups appears, chosen by the selected tab.
    if (entry.processingStatus == ProcessingStatus::completed) {
        if (state.selectedTab.tab == MacNoteTab::Case::artifact) {
            const ArtifactKind kind = state.selectedTab.kind;
            // Work on one kind disables both of its rows; extras of other kinds stay available on
            // their own tabs.
            const bool idle = !state.extrasInFlight.contains(kind);
            rows.append(row(Item::regenerateExtra, QStringLiteral("Regenerate ") + label(kind),
                            QStringLiteral("arrow.clockwise"), idle));
            rows.append(row(Item::removeExtra, QStringLiteral("Remove ") + label(kind) + QStringLiteral("…"),
                            QStringLiteral("trash"), idle));
            rows.append(divider());
        } else if (state.selectedTab.tab == MacNoteTab::Case::summary && state.summaryLanguage) {
            rows.append(row(Item::translateAgain, QStringLiteral("Translate Again"), QStringLiteral("globe"),
                            !state.isTranslating));
            rows.append(divider());
        }
    }
    if (canEditSummary(state))
        rows.append(row(Item::editSummary, QStringLiteral("Edit Summary…"), QStringLiteral("pencil")));
    rows.append(row(Item::linkNote, QStringLiteral("Link a Note…"), QStringLiteral("link")));
    if (canRetryTranscription(entry)) {
        rows.append(divider());
        rows.append(row(Item::regenerateSummary, QStringLiteral("Regenerate Summary"), QStringLiteral("sparkles")));
        // Narrower than the row above: a failed voice entry that passes canRetryTranscription gets
        // "Regenerate Summary" but not this one.
        if (entry.sourceType == EntrySourceType::voice && entry.processingStatus != ProcessingStatus::failed)
            rows.append(row(Item::regenerateTranscription, QStringLiteral("Regenerate Transcription"),
                            QStringLiteral("waveform")));
    }
    rows.append(divider());
    // The last two arguments are enabled and destructive, in that order.
    rows.append(row(Item::deleteNote, QStringLiteral("Delete Note"), QStringLiteral("trash"), true, true));
}

struct ItemName
{
    Item item;
    const char16_t *name;
};

// The one table behind toString and parseItem, which keeps the two directions in agreement. A new
// item needs an entry here and a larger count; without an entry toString returns an empty string
// and its name cannot be parsed.
constexpr std::array<ItemName, 10> kNames{{
    {Item::retry, u"retry"},
    {Item::regenerateExtra, u"regenerateExtra"},
    {Item::removeExtra, u"removeExtra"},
    {Item::translateAgain, u"translateAgain"},
    {Item::editSummary, u"editSummary"},
    {Item::linkNote, u"linkNote"},
    {Item::regenerateSummary, u"regenerateSummary"},
    {Item::regenerateTranscription, u"regenerateTranscription"},
    {Item::deleteNote, u"deleteNote"},
    {Item::removeFromList, u"removeFromList"},
}};

} // namespace

// Copies the page's values at the moment of the call, so a new state has to be taken after any of
// them changes.
PageState PageState::of(const ChatDetailViewModel &page)
{
    PageState state;
    state.entry = page.entry();
    state.isOwner = page.isOwner();
    state.canEdit = page.canEdit();
    state.selectedTab = page.selectedTab();
    state.summaryLanguage = page.translation().summaryLanguage();
    state.isRetrying = page.sheets().isRetrying();
    state.extrasInFlight = page.extrasInFlight();
    state.isTranslating = page.isTranslating();
    return state;
}

// An owner never gets "Remove from my list", and other readers never get the link, regenerate or
// delete rows. A reader who can edit the summary sees edit, divider, remove; one who cannot sees
// the remove row alone.
QList<Row> rows(const PageState &state)
{
    QList<Row> rows;
    if (state.isOwner) {
        addOwnerRows(rows, state);
        return rows;
    }
    if (canEditSummary(state)) {
        rows.append(row(Item::editSummary, QStringLiteral("Edit Summary…"), QStringLiteral("pencil")));
        rows.append(divider());
    }
    rows.append(row(Item::removeFromList, QStringLiteral("Remove from my list"), QStringLiteral("minus.circle"), true, true));
    return rows;
}

QString helpText(const PageState &state)
{
    if (state.isOwner)
        return QStringLiteral("Edit, link, regenerate or delete this note");
    if (canEditSummary(state))
        return QStringLiteral("Edit the summary, or remove this note from your list");
    return QStringLiteral("Remove this note from your list");
}

QString toString(Item item)
{
    for (const ItemName &name : kNames) {
        if (name.item == item)
            return QString::fromUtf16(name.name);
    }
    return {};
}

// The match is exact, including case: "retry" gives Item::retry, while "Retry" or an empty text
// gives nullopt.
std::optional<Item> parseItem(QStringView text)
{
    for (const ItemName &name : kNames) {
        if (text == QStringView(name.name))
            return name.item;
    }
    return std::nullopt;
}

QVariantList toVariantList(const QList<Row> &rows)
{
    QVariantList list;
    for (const Row &row : rows) {
        QVariantMap map;
        // A row without an item gets an empty name, which parseItem does not accept; the "divider"
        // key tells such rows apart.
        map.insert(QStringLiteral("item"), row.item ? toString(*row.item) : QString());
        map.insert(QStringLiteral("title"), row.title);
        map.insert(QStringLiteral("symbol"), row.symbol);
        map.insert(QStringLiteral("enabled"), row.enabled);
        map.insert(QStringLiteral("destructive"), row.destructive);
        map.insert(QStringLiteral("divider"), row.isDivider());
        list.append(map);
    }
    return list;
}

} // namespace quorvel::EntryMoreMenuItems
