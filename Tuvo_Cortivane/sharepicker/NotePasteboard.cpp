/*
 * Replaces the clipboard's content with either trimmed plain text or a note's HTML and plain text
 * together.
 */
#include "NotePasteboard.h"

#include "sharing/NoteClipboardFormat.h"
#include "support/TextRules.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace quorvel {

namespace NotePasteboard {

void copyPlainText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(trimmedWhitespaceAndNewlines(text));
}

void copyMarkdownToPasteboard(const QString &markdown)
{
    const NoteClipboardFormat::Items items = NoteClipboardFormat::items(markdown);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *data = new QMimeData;
    // Without HTML the format is left out altogether, so a paste target is offered plain text
    // only.
    if (items.html)
        data->setHtml(*items.html);
    data->setText(items.plain);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    clipboard->setMimeData(data);
}

} // namespace NotePasteboard

} // namespace quorvel
