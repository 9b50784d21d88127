#include "NotePageFormat.h"

#include "meetings/TranscriptReflow.h"
#include "notes/NoteTextFormat.h"

namespace quorvel {

NotePageFormat::NotePageFormat(QObject *parent)
    : QObject(parent)
{
}

QStringList NotePageFormat::paragraphs(const QString &text, bool reflow)
{
    return TranscriptReflow::paragraphs(text, reflow);
}

QString NotePageFormat::formatNoteDuration(double seconds)
{
    return quorvel::formatNoteDuration(seconds);
}

QString NotePageFormat::noteMetaLine(const QVariantList &parts)
{
    QList<std::optional<QString>> texts;
    for (const QVariant &part : parts)
        texts.append(part.isNull() || !part.isValid() ? std::nullopt : std::optional(part.toString()));
    return quorvel::noteMetaLine(texts);
}

} // namespace quorvel
