#pragma once

#include "editing/EditMadeOver.h"
#include "notes/JournalEntry.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class EntryDataStore;

// Writes one field of a note only over the version `over` names. `write` does the write, only while the
// row's "updated_at" is the one it is given, or unconditionally when given none. When the version moved
// on, the row as it is now decides: the field already holds `value` (an earlier write's answer was lost)
// is done; the field still holds what the edit found, or a value this edit sent before whose answer was
// lost, is written after all; anything else throws
// OwedEditConflict with the row's name and the field's value now. Other failures pass unchanged (a row
// that cannot be read back throws the conditional write's own failure).
QCoro::Task<> writeOverVersion(EntryDataStore &data, QUuid entryId, EditMadeOver over, QString value,
                               std::function<QString(const JournalEntry &)> fieldOf,
                               std::function<QCoro::Task<>(std::optional<QString> ifUpdatedAt)> write);

} // namespace quorvel
