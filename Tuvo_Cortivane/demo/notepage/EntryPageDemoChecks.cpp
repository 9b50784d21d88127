/*
 * Reads a demonstration's page, its store and the extras being made, and turns them into yes-or-no
 * answers or report lines without changing them. The page checks ask the view model for its
 * present state, while the write checks walk the store's recorded writes, so they also find text
 * that was saved and later replaced.
 */
#include "EntryPageDemoChecks.h"

#include "ChatDetailViewModel.h"
#include "DemoEntryDataStore.h"
#include "MacExtrasInFlight.h"

#include <QtCore/QTextBoundaryFinder>

namespace quorvel::EntryPageDemo {

namespace {

constexpr qsizetype shownCharacters = 36;

// The first `count` user-perceived characters, with "…" when the text is longer.
QString cutToCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // Counting whole graphemes keeps an accented letter or a joined emoji from being split. With a
    // count of 36, a text of 36 characters comes back unchanged and one of 37 becomes its first 36
    // plus "…".
    while (graphemes.toNextBoundary() != -1) {
        if (++seen == count) {
            const qsizetype end = graphemes.position();
            return end < text.size() ? text.left(end) + u'\u2026' : text;
        }
    }
    return text;
}

QString oneLine(QString text)
{
    // The pair goes first, so a Windows line end becomes one space and not two.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

QList<MacNoteTab> visibleTabs(const ChatDetailViewModel &page)
{
    return MacNoteTab::tabs(page.entry(), page.extrasInFlight());
}

bool notMaking(const ChatDetailViewModel &page, ArtifactKind kind)
{
    return !page.extrasInFlight().contains(kind);
}

bool appNotMaking(const MacExtrasInFlight &inFlight, const QUuid &entryId)
{
    return !inFlight.making().value(entryId).contains(ArtifactKind::listen);
}

bool toastSaysAudioSummaryRemoved(const ChatDetailViewModel &page)
{
    return page.sheets().pageToast() && page.sheets().pageToast()->text == u"Audio summary removed";
}

bool extraWritten(const QString &text, const QString &field, const DemoEntryDataStore &store)
{
    // A cleared column counts as empty text, so it matches only an empty search.
    for (const DemoEntryDataStore::ExtraWrite &write : store.extraWrites)
        if (write.column == field && write.value.value_or(QString()).contains(text))
            return true;
    return false;
}

QStringList describeExtraWrites(const DemoEntryDataStore &store)
{
    QStringList lines;
    for (const DemoEntryDataStore::ExtraWrite &write : store.extraWrites) {
        if (!write.value)
            lines.append(write.column + QStringLiteral(" cleared"));
        else
            lines.append(write.column + QStringLiteral(" = \u201c") + oneLine(cutToCharacters(*write.value, shownCharacters))
                         + u'\u201d');
    }
    return lines;
}

} // namespace quorvel::EntryPageDemo
