/*
 * Collects the document as a list of lines and joins them with newlines at the end. Empty strings
 * in the list become the blank lines between sections, and a section without content is left out
 * together with its heading. The date pattern comes from ICU and is remembered per locale.
 */
#include "NoteMarkdownExport.h"

#include "notes/JournalEntry.h"
#include "notes/NoteDisplay.h"
#include "support/DateCoding.h"

#include <unicode/udat.h>

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <array>
#include <memory>

namespace quorvel {

namespace {

// The locale's pattern for a full date with a short time, asked of ICU once per locale.
QString fullDateShortTimePattern(const QString &locale)
{
    // Each thread has its own table, so no lock is needed.
    thread_local QHash<QString, QString> patterns;
    if (const auto it = patterns.constFind(locale); it != patterns.constEnd())
        return *it;
    const QString fallback = QStringLiteral("EEEE, MMMM d, y 'at' h:mm a");
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeId = locale.toLatin1();
    // ICU takes the time style first and the date style second. The zone is left at its default
    // because just the pattern is read from this format.
    std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_SHORT, UDAT_FULL, localeId.constData(), nullptr, 0, nullptr, 0, &status), &udat_close);
    QString pattern = fallback;
    if (U_SUCCESS(status) && format) {
        std::array<UChar, 256> buffer{};
        // A pattern longer than 256 units makes ICU report a failure, which keeps the fallback.
        // One that exactly fills the buffer still works, since the length is passed on and no
        // terminator is needed.
        const int32_t length = udat_toPattern(format.get(), false, buffer.data(), int32_t(buffer.size()), &status);
        if (U_SUCCESS(status) && length > 0)
            pattern = QString(reinterpret_cast<const QChar *>(buffer.data()), length);
    }
    // The fallback is stored as well, so a locale that failed is not asked again on this thread.
    patterns.insert(locale, pattern);
    return pattern;
}

} // namespace

QString noteMarkdownExport(const JournalEntry &entry)
{
    return noteMarkdownExport(entry, DateCoding::CldrDateFormat::currentLocaleId(), QString());
}

QString noteMarkdownExport(const JournalEntry &entry, const QString &locale, const QString &zoneId)
{
    QStringList lines;
    lines << QStringLiteral("# ") + displayTitle(entry) << QString();
    const DateCoding::CldrDateFormat dateFormat(fullDateShortTimePattern(locale), locale, zoneId);
    lines << QStringLiteral("_") + dateFormat.format(entry.timestamp) + QStringLiteral("_") << QString();

    // A live summary wins whenever it is present, even if empty: an empty live summary beside a
    // filled AI summary leaves the section out.
    const QString summary = entry.liveSummary ? *entry.liveSummary : entry.aiSummary.value_or(QString());
    if (!summary.isEmpty())
        lines << QStringLiteral("## Summary") << summary << QString();
    if (!entry.generatedTasks.isEmpty()) {
        lines << QStringLiteral("## Tasks");
        // Tasks follow each other without blank lines, so they form one Markdown list; the blank
        // line comes after the last.
        for (const JournalTask &task : entry.generatedTasks)
            lines << (task.isCompleted ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + task.title;
        lines << QString();
    }
    // The last section adds no blank line, so a document with a transcript ends with its text.
    // Without one, the empty string before it leaves a single newline at the end.
    if (!entry.rawContent.isEmpty())
        lines << QStringLiteral("## Transcript") << entry.rawContent;
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
