#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quorvel {

class Clock;

// What one recent note's row shows: its badge, and the first of the failed, reading, processing and done
// forms that applies. Computed again from the note each time; the row keeps nothing. A reading or processing
// note past ProcessingStall's bound is `stalled`: a still symbol stands where the spinner turned and the second
// line says how long it has been and what to do.
struct ChatPreviewRowState
{
    enum class Form { failed, reading, processing, done };

    Form form = Form::done;
    QString symbol;
    bool failedBadge = false;
    bool stalled = false;
    // Line 1: the title, or the spinner's text.
    QString headline;
    // The failed form's "<label>. " before the reason.
    QString failureLabel;
    QString detail;
    QString timestamp;

    static ChatPreviewRowState forEntry(const JournalEntry &entry, const Clock &clock, const QString &zoneId = {});
    QVariantMap toMap() const;
};

} // namespace quorvel
