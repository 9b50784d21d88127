/*
 * Collects what a run read from Google and turns that list into a markdown section. Reads are
 * appended under a lock and copied out under the same lock; preview then works on its argument
 * alone and touches no shared state. It sends each distinct read it prints to the lineOf overload
 * for its variant type, and those overloads put account names, subjects, queries and calendar
 * names through cleaned before they enter the line.
 */
#include "google/GoogleReadLog.h"

#include "support/DateCoding.h"
#include "support/TextRules.h"

#include <QtCore/QMutexLocker>

namespace quorvel {

namespace {

constexpr qsizetype cleanedLimit = 100;

// Keeps outside text on one line and stops it forming markdown links, emphasis, code or HTML. Runs
// of whitespace, line breaks included, shrink to one space, so a subject reading [Q3]   *plan*
// comes out as (Q3) plan.
QString cleaned(const QString &text)
{
    QString piece = text;
    piece.replace(u'[', u'(').replace(u']', u')').replace(u'"', u'\'');
    piece.remove(u'*').remove(u'`').remove(u'<').remove(u'>');
    QStringList words;
    QString word;
    for (const QString &character : graphemeClusters(piece)) {
        if (isWhitespaceCharacter(character)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word += character;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    const QString joined = words.join(u' ');
    // Length is counted in grapheme clusters, so the cut can't split an emoji or a combined
    // letter: 101 clusters become the first 100 and an ellipsis.
    if (graphemeCount(joined) > cleanedLimit)
        return graphemePrefix(joined, cleanedLimit) + QChar(0x2026);
    return joined;
}

// Absent text becomes empty text, so callers need one isEmpty check for missing, blank and
// markup-only values.
QString cleaned(const std::optional<QString> &text)
{
    return text ? cleaned(*text) : QString();
}

QString countPhrase(int count, const QString &singular, const QString &plural)
{
    if (count == 0)
        return QStringLiteral("no ") + plural;
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + u' ' + plural;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

class DayWriter
{
public:
    explicit DayWriter(const QString &zoneId)
        : m_zoneId(zoneId)
        , m_withYear(QStringLiteral("d MMM yyyy"), QStringLiteral("en_US_POSIX"), zoneId)
        , m_withoutYear(QStringLiteral("d MMM"), QStringLiteral("en_US_POSIX"), zoneId)
    {
    }
    QString day(const QDateTime &date, bool withYear) const
    {
        return (withYear ? m_withYear : m_withoutYear).format(date);
    }
    QDate calendarDay(const QDateTime &date) const { return DateCoding::dayIn(date, m_zoneId); }

private:
    QString m_zoneId;
    DateCoding::CldrDateFormat m_withYear;
    DateCoding::CldrDateFormat m_withoutYear;
};

std::optional<QString> sender(const std::optional<QString> &from)
{
    if (!from)
        return std::nullopt;
    const qsizetype angle = from->indexOf(u'<');
    if (angle >= 0) {
        // The quotes around a display name must go before cleaned runs, which would turn them into
        // apostrophes. If nothing is left in front of the bracket, the whole header is used
        // instead and cleaned strips the brackets from the address.
        QString name = from->left(angle);
        name.remove(u'"');
        if (QString text = cleaned(name); !text.isEmpty())
            return text;
    }
    if (QString text = cleaned(*from); !text.isEmpty())
        return text;
    return std::nullopt;
}

QString lineOf(const GoogleReadLog::Search &read, const DayWriter &)
{
    return QStringLiteral("Gmail search in ") + cleaned(read.account) + QStringLiteral(" for ") +
           quoted(cleaned(read.query)) + QStringLiteral(": ") +
           countPhrase(read.found, QStringLiteral("email"), QStringLiteral("emails")) + QStringLiteral(" found");
}

QString lineOf(const GoogleReadLog::Message &read, const DayWriter &days)
{
    QString line = QStringLiteral("Email read in ") + cleaned(read.account) + QStringLiteral(": ");
    const QString subject = cleaned(read.subject);
    const std::optional<QString> from = sender(read.from);
    if (!subject.isEmpty()) {
        line += quoted(subject);
        if (from)
            line += QStringLiteral(" from ") + *from;
    } else {
        line += QStringLiteral("no subject");
        if (from)
            line += QStringLiteral(", from ") + *from;
    }
    if (read.date)
        line += QStringLiteral(", ") + days.day(*read.date, true);
    return line;
}

QString lineOf(const GoogleReadLog::Thread &read, const DayWriter &)
{
    const QString subject = cleaned(read.subject);
    return QStringLiteral("Email thread read in ") + cleaned(read.account) + QStringLiteral(": ") +
           (subject.isEmpty() ? QStringLiteral("no subject") : quoted(subject)) + QStringLiteral(", ") +
           countPhrase(read.messages, QStringLiteral("email"), QStringLiteral("emails"));
}

QString lineOf(const GoogleReadLog::Events &read, const DayWriter &days)
{
    // The end is exclusive, so one second is taken off to name the last day covered: 3 May 00:00
    // to 4 May 00:00 ends at 3 May 23:59:59 and prints as a single day.
    QDateTime last = read.to.addSecs(-1);
    // An empty window would otherwise end before it starts.
    if (last < read.from)
        last = read.from;
    QString span;
    if (days.calendarDay(read.from) == days.calendarDay(last)) {
        span = days.day(read.from, true);
    } else {
        // Within one year the year is written once, as in 3 May to 5 May 2025; across years both
        // ends carry it, as in 30 Dec 2024 to 2 Jan 2025.
        const bool sameYear = days.calendarDay(read.from).year() == days.calendarDay(last).year();
        span = days.day(read.from, !sameYear) + QStringLiteral(" to ") + days.day(last, true);
    }
    QString line = QStringLiteral("Calendar in ") + cleaned(read.account) + QStringLiteral(", ") + span;
    if (const QString query = cleaned(read.query); !query.isEmpty())
        line += QStringLiteral(", matching ") + quoted(query);
    line += QStringLiteral(": ") + countPhrase(read.count, QStringLiteral("event"), QStringLiteral("events"));
    QStringList names;
    for (const QString &name : read.calendars) {
        if (QString text = cleaned(name); !text.isEmpty())
            names.append(text);
    }
    if (!names.isEmpty())
        line += QStringLiteral(" on ") + names.join(QStringLiteral(", "));
    return line;
}

} // namespace

void GoogleReadLog::record(Read read)
{
    const QMutexLocker locker(&m_lock);
    m_kept.append(std::move(read));
}

QList<GoogleReadLog::Read> GoogleReadLog::reads() const
{
    // The returned copy is made before the locker is destroyed, so a concurrent record can't
    // change it.
    const QMutexLocker locker(&m_lock);
    return m_kept;
}

std::optional<QString> GoogleReadLog::preview(const QList<Read> &reads, const QString &timeZoneId)
{
    // Duplicates are dropped by comparing every field, keeping the first occurrence in its place.
    // The same search with a different hit count therefore stays as a second line.
    QList<Read> distinct;
    for (const Read &read : reads) {
        if (!distinct.contains(read))
            distinct.append(read);
    }
    if (distinct.isEmpty())
        return std::nullopt;

    const DayWriter days(timeZoneId);
    QStringList lines{QString::fromUtf16(GoogleReadList::heading), QString(),
                      QStringLiteral("Read-only. Nothing in your mail or calendar was sent, changed or deleted."),
                      QString()};
    // The generic lambda picks the lineOf overload at compile time, so a new alternative in Read
    // needs its own overload before this builds.
    for (qsizetype i = 0; i < distinct.size() && i < GoogleReadList::lineLimit; ++i)
        lines.append(QStringLiteral("- ") + std::visit([&](const auto &read) { return lineOf(read, days); }, distinct.at(i)));
    // Counts distinct reads past the limit of 25: 26 give "1 more read", 27 give "2 more reads".
    if (const qsizetype more = distinct.size() - GoogleReadList::lineLimit; more > 0)
        lines.append(QStringLiteral("- and %1 more %2").arg(more).arg(more == 1 ? QStringLiteral("read") : QStringLiteral("reads")));
    return lines.join(u'\n');
}

} // namespace quorvel
