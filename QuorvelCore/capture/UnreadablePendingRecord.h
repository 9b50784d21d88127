#pragma once

#include "capture/PendingCapture.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// A record file in the pending folder, named by a capture id, whose JSON cannot be read. Its audio (the
// file of the same name with another extension) is the user's recording: it is listed so the user can
// keep it or delete it, and nothing removes it without the user.
struct UnreadablePendingRecord
{
    QUuid id;
    QString recordFileName;
    QString audioFileName; // empty when no audio lies beside the record
    QDateTime modifiedAt;

    friend bool operator==(const UnreadablePendingRecord &, const UnreadablePendingRecord &) = default;

    // The sentence shown in its row.
    QString userMessage() const;
    // How it is listed among the captures that failed: ownerless, unrecoverable, with the sentence.
    PendingCapture listedCapture() const;
};

} // namespace quorvel
