#include "tasks/TaskDueLabel.h"

#include "support/DateCoding.h"
#include "tasks/TaskDateBucket.h"

#include <unicode/ureldatefmt.h>

#include <memory>

namespace quorvel::TaskDueLabel {

namespace {

QString relativeDay(int offset, const QString &localeId)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray locale = localeId.toUtf8();
    std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> formatter(
        ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE,
                         &status),
        &ureldatefmt_close);
    if (U_FAILURE(status))
        return {};
    UChar buffer[128];
    const int32_t length = ureldatefmt_format(formatter.get(), offset, UDAT_REL_UNIT_DAY, buffer, 128, &status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

} // namespace

QString text(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone, const QString &localeId)
{
    const int offset = TaskDateBuckets::dayOffset(scheduledDate, now, zone);
    if (offset >= -1 && offset <= 1) {
        const QString word = relativeDay(offset, localeId);
        if (!word.isEmpty())
            return word;
    }
    return DateCoding::CldrDateFormat::mediumDate(localeId, QStringLiteral("UTC")).format(scheduledDate);
}

QString text(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone)
{
    return text(scheduledDate, now, zone, DateCoding::CldrDateFormat::currentLocaleId());
}

bool isPast(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone)
{
    return TaskDateBuckets::dayOffset(scheduledDate, now, zone) < 0;
}

} // namespace quorvel::TaskDueLabel
