/*
 * Turns a damaged record into a sentence for the user and a list entry carrying that sentence as
 * its unrecoverable status, both worked out from the audio file name.
 */
#include "capture/UnreadablePendingRecord.h"

#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

QString UnreadablePendingRecord::userMessage() const
{
    if (audioFileName.isEmpty())
        return u"The details of this recording are damaged and no audio was found with them. Delete it to "
               u"clear it from the list."_s;
    return u"The details of this recording are damaged, so it can't be uploaded. Its audio is still on this "
           u"computer: show it in the file manager to keep a copy, or delete it."_s;
}

PendingCapture UnreadablePendingRecord::listedCapture() const
{
    // Only the extension is available to tell the kind: "x.caf" and "x.CAF" become a meeting,
    // while "x.m4a" or an empty name becomes a voice note.
    const bool rawMeeting = QFileInfo(audioFileName).suffix().compare(u"caf"_s, Qt::CaseInsensitive) == 0;
    return PendingCapture(id, rawMeeting ? PendingCapture::Kind::meeting : PendingCapture::Kind::voiceNote,
                          audioFileName, 0, modifiedAt, std::nullopt, std::nullopt, QString(), std::nullopt,
                          std::nullopt, PendingCapture::Origin::recovered,
                          PendingCapture::Status::unrecoverable(userMessage()), std::nullopt);
}

} // namespace quorvel
