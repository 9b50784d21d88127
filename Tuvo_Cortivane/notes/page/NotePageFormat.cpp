#include "NotePageFormat.h"

#include "meetings/TranscriptReflow.h"
#include "notes/NoteTextFormat.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QMutex>

#include <deque>
#include <optional>

namespace quorvel {

NotePageFormat::NotePageFormat(QObject *parent)
    : QObject(parent)
{
}

namespace {

// A page's text is cut once: switching tabs or pages back and forth finds the paragraphs of the last few
// texts here instead of running the sentence breaks over a long transcript again.
struct ParagraphCut
{
    QString text;
    bool reflow;
    QStringList paragraphs;
};
QMutex paragraphCutsMutex;
std::deque<ParagraphCut> paragraphCuts;
constexpr std::size_t paragraphCutsKept = 4;

std::optional<QStringList> cachedParagraphs(const QString &text, bool reflow)
{
    QMutexLocker lock(&paragraphCutsMutex);
    for (const ParagraphCut &cut : paragraphCuts)
        if (cut.reflow == reflow && cut.text == text)
            return cut.paragraphs;
    return std::nullopt;
}

QStringList cutParagraphs(const QString &text, bool reflow)
{
    QStringList cut = TranscriptReflow::paragraphs(text, reflow);
    QMutexLocker lock(&paragraphCutsMutex);
    paragraphCuts.push_front(ParagraphCut{text, reflow, cut});
    if (paragraphCuts.size() > paragraphCutsKept)
        paragraphCuts.pop_back();
    return cut;
}

} // namespace

QStringList NotePageFormat::paragraphs(const QString &text, bool reflow)
{
    if (std::optional<QStringList> cached = cachedParagraphs(text, reflow))
        return *cached;
    return cutParagraphs(text, reflow);
}

std::optional<QStringList> NotePageFormat::cutBefore(const QString &text, bool reflow)
{
    return cachedParagraphs(text, reflow);
}

QStringList NotePageFormat::headParagraphs(const QString &text, bool reflow, qsizetype characters)
{
    if (text.size() <= characters)
        return paragraphs(text, reflow);
    QStringList head = TranscriptReflow::paragraphs(text.left(characters), reflow);
    if (!head.isEmpty())
        head.removeLast();
    return head;
}

void NotePageFormat::prepareParagraphs(const QString &text, bool reflow)
{
    if (text.size() < longTextCharacters || cachedParagraphs(text, reflow))
        return;
    // Pure text work on the pool; the tab that opens meanwhile cuts the text itself.
    (void)QtConcurrent::run([text, reflow] { cutParagraphs(text, reflow); });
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
