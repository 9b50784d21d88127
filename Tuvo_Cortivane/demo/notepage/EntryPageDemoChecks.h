#pragma once

#include "MacNoteTab.h"

#include "notes/ArtifactKind.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace quorvel {

class ChatDetailViewModel;
class DemoEntryDataStore;
class MacExtrasInFlight;

namespace EntryPageDemo {

// Small readings of a demonstration page and its store that the scripts judge by.

// The page's tab strip for its note and the extras in flight.
QList<MacNoteTab> visibleTabs(const ChatDetailViewModel &page);
bool notMaking(const ChatDetailViewModel &page, ArtifactKind kind);
// No audio summary being made for the note anywhere in the app.
bool appNotMaking(const MacExtrasInFlight &inFlight, const QUuid &entryId);
bool toastSaysAudioSummaryRemoved(const ChatDetailViewModel &page);
// Some write of `field` whose value (empty when cleared) contains `text`.
bool extraWritten(const QString &text, const QString &field, const DemoEntryDataStore &store);
// One line per extra write: `field = “value”` with the value cut to 36 characters and kept on one line,
// or `field cleared`.
QStringList describeExtraWrites(const DemoEntryDataStore &store);

} // namespace EntryPageDemo

} // namespace quorvel
