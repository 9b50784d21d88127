/*
 * Splits text into trimmed blocks at blank lines and, on request, breaks long blocks into chunks
 * of whole sentences found by ICU. The work keeps no state between calls.
 */
#include "meetings/TranscriptReflow.h"

#include "support/TextRules.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace quorvel {

namespace TranscriptReflow {

namespace {

QStringList icuSentences(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    // Without a usable iterator the whole text counts as one sentence, so no words are lost.
    if (U_FAILURE(status) || !iterator)
        return {text};
    // Both string types hold UTF-16, so the iterator's offsets can index `text` directly.
    const icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    iterator->setText(unicode);
    QStringList sentences;
    int32_t start = iterator->first();
    // The pieces adjoin and keep their trailing whitespace, which is why the caller trims them.
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        sentences.append(text.mid(start, end - start));
    return sentences;
}

} // namespace

QStringList paragraphs(const QString &text, bool reflow)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList result;
    for (const QString &piece : splitKeepingEmpty(unified, u"\n\n")) {
        const QString trimmed = trimmedWhitespaceAndNewlines(piece);
        if (trimmed.isEmpty())
            continue;
        // Measured after trimming: exactly 600 characters stay whole, 601 are split. Single line
        // breaks do not split a block here.
        if (reflow && graphemeCount(trimmed) > reflowAbove)
            result.append(sentenceChunks(trimmed));
        else
            result.append(trimmed);
    }
    return result;
}

QStringList sentenceChunks(const QString &paragraph)
{
    QStringList chunks;
    QString chunk;
    qsizetype chunkLength = 0;
    for (const QString &raw : icuSentences(paragraph)) {
        const QString sentence = trimmedWhitespaceAndNewlines(raw);
        if (sentence.isEmpty())
            continue;
        const qsizetype length = graphemeCount(sentence);
        // The test for an empty chunk lets a sentence longer than 400 characters stand as a chunk
        // of its own instead of being cut.
        if (!chunk.isEmpty() && chunkLength + length > chunkLimit) {
            chunks.append(chunk);
            chunk.clear();
            chunkLength = 0;
        }
        if (chunk.isEmpty()) {
            chunk = sentence;
            chunkLength = length;
        } else {
            chunk += QLatin1Char(' ') + sentence;
            chunkLength += 1 + length;
        }
    }
    if (!chunk.isEmpty())
        chunks.append(chunk);
    // Reached when each sentence was blank, so the result is never an empty list.
    if (chunks.isEmpty())
        chunks.append(paragraph);
    return chunks;
}

} // namespace TranscriptReflow

} // namespace quorvel
