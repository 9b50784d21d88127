#include "NotePageFormat.h"

#include "meetings/TranscriptReflow.h"
#include "notes/NoteTextFormat.h"

#include <QtCore/QMutex>

#include <deque>

namespace quorvel {

NotePageFormat::NotePageFormat(QObject *parent)
    : QObject(parent)
{
}

QStringList NotePageFormat::paragraphs(const QString &text, bool reflow)
{
    // A page's text is cut once: switching tabs or pages back and forth finds the paragraphs of the last
    // few texts here instead of running the sentence breaks over a long transcript again.
    struct Cut
    {
        QString text;
        bool reflow;
        QStringList paragraphs;
    };
    static QMutex mutex;
    static std::deque<Cut> recent;
    constexpr std::size_t kept = 4;
    {
        QMutexLocker lock(&mutex);
        for (const Cut &cut : recent)
            if (cut.reflow == reflow && cut.text == text)
                return cut.paragraphs;
    }
    QStringList cut = TranscriptReflow::paragraphs(text, reflow);
    QMutexLocker lock(&mutex);
    recent.push_front(Cut{text, reflow, cut});
    if (recent.size() > kept)
        recent.pop_back();
    return cut;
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
