/*
 * Answers a calendar question across one or more Google accounts. The request's dates become a UTC
 * window, then for each account the calendar list is fetched and each shown calendar is asked for
 * its events in that window. Every event is reduced to a small JSON object and gathered with its
 * start text, and the whole set is sorted and cut to the limit. An account that refuses does not
 * stop the others. The log is written from the final set, just before the result is encoded.
 */
#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "google/GoogleToolJson.h"
#include "support/DateCoding.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quorvel {

using namespace googletools;

namespace {

const QString calendarBase = QStringLiteral("https://www.googleapis.com/calendar/v3");
// 7 days of 86,400 seconds, used when no end date is given.
constexpr qint64 defaultWindowSeconds = 604'800;
// 366 days, so a full leap year still fits.
constexpr qint64 longestWindowSeconds = 31'622'400;
constexpr qsizetype calendarsPerAccount = 10;
constexpr qsizetype descriptionLimit = 1'000;

QPair<QString, QString> calendarPair(const char *name, const QString &value)
{
    return {QString::fromLatin1(name), value};
}

// Timed events carry dateTime and all-day events carry date, so the result is either a full
// timestamp or a bare day. Accepts null for an event without that object.
std::optional<QString> whenText(const Json *when)
{
    if (!when)
        return std::nullopt;
    if (std::optional<QString> time = optionalText(*when, "dateTime"))
        return time;
    return optionalText(*when, "date");
}

// The account and start fields must always be present as strings, because calendarEvents reads
// them back for counting and sorting. An event without a start gets an empty one.
Json outEvent(const Json &event, const QString &account, const std::optional<QString> &calendar)
{
    Json out = Json::object();
    out["account"] = account.toStdString();
    putText(out, "calendar", calendar);
    putText(out, "title", optionalText(event, "summary"));
    out["start"] = whenText(optionalObject(event, "start")).value_or(QString()).toStdString();
    putText(out, "end", whenText(optionalObject(event, "end")));
    putText(out, "location", optionalText(event, "location"));
    if (const Json *organizer = optionalObject(event, "organizer")) {
        optionalText(*organizer, "displayName");
        putText(out, "organizer", optionalText(*organizer, "email"));
    }
    if (const Json *attendees = optionalArray(event, "attendees")) {
        QStringList names;
        for (const Json &person : *attendees) {
            if (!person.is_object())
                unreadable();
            const std::optional<QString> email = optionalText(person, "email");
            const std::optional<QString> name = optionalText(person, "displayName");
            // The address wins over the name; an attendee with neither is left out.
            if (email)
                names.append(*email);
            else if (name)
                names.append(*name);
        }
        out["attendees"] = textArray(names);
    }
    // Markup is removed before the cut, so the limit counts readable text and not tags.
    if (const std::optional<QString> description = optionalText(event, "description"))
        out["description"] = graphemePrefix(GoogleReadTools::textFromHTML(*description), descriptionLimit).toStdString();
    return out;
}

// The id builds the request address; the summary is for display and may be missing.
struct CalendarEntry
{
    QString id;
    std::optional<QString> summary;
};

QList<CalendarEntry> shownCalendars(const Json &list)
{
    QList<CalendarEntry> kept;
    if (const Json *items = optionalArray(list, "items")) {
        for (const Json &entry : *items) {
            if (!entry.is_object())
                unreadable();
            CalendarEntry calendar{requiredText(entry, "id"), optionalText(entry, "summary")};
            // A missing flag counts as false. The primary calendar is kept even when it is not
            // selected.
            const bool selected = optionalBool(entry, "selected").value_or(false);
            const bool primary = optionalBool(entry, "primary").value_or(false);
            if (selected || primary)
                kept.append(std::move(calendar));
        }
    }
    // Each kept calendar costs one more fetch, so an account needs at most 11: the list and ten
    // calendars. The cut keeps the order of the reply.
    if (kept.size() > calendarsPerAccount)
        kept.resize(calendarsPerAccount);
    return kept;
}

// The events address of a calendar, or nothing for an id that could steer the request elsewhere.
std::optional<QUrl> eventsURL(const QString &calendarId)
{
    // Percent-encoding turns a slash into %2F but leaves dots alone, so these two ids would still
    // act as path steps and must be turned away here.
    if (calendarId.isEmpty() || calendarId == u"." || calendarId == u"..")
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(
        (calendarBase + QStringLiteral("/calendars/")).toLatin1() + QUrl::toPercentEncoding(calendarId) + "/events",
        QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

// Missing or blank text gives no date, which lets eventWindow choose its default; text that cannot
// be read is refused. With end set, a bare day means the midnight after it: 2025-03-10 becomes the
// start of 11 March in the configured zone, so all of the 10th is included.
std::optional<QDateTime> GoogleReadTools::parseDate(const std::optional<QString> &text, const QString &name,
                                                    bool end) const
{
    if (!text)
        return std::nullopt;
    const QString trimmed = trimmedSpacesAndTabs(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    static const IcuRegex dayPattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (dayPattern.matches(trimmed)) {
        // The pattern checks only the shape: 2025-02-30 passes it but is no valid day, and falls
        // through to the timestamp parsers.
        const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) {
            const QTimeZone zone = DateCoding::zoneNamed(m_timeZoneId);
            return QDateTime(end ? day.addDays(1) : day, QTime(0, 0), zone).toUTC();
        }
    }
    if (std::optional<QDateTime> instant = DateCoding::parseInternetDateTime(trimmed))
        return instant;
    if (std::optional<QDateTime> instant = DateCoding::parseInternetDateTimeWithFraction(trimmed))
        return instant;
    throw Refusal(QStringLiteral("Couldn't read the ") + name + QStringLiteral(" date. Use YYYY-MM-DD or an ISO 8601 time."));
}

QPair<QDateTime, QDateTime> GoogleReadTools::eventWindow(const std::optional<QString> &from,
                                                         const std::optional<QString> &to) const
{
    const QDateTime start = parseDate(from, QStringLiteral("from"), false).value_or(m_clock->now().toUTC());
    QDateTime end = parseDate(to, QStringLiteral("to"), true).value_or(start.addSecs(defaultWindowSeconds));
    if (!(end > start))
        throw Refusal(QStringLiteral("The to date has to be after the from date."));
    // A window that is too long is shortened without a refusal.
    end = std::min(end, start.addSecs(longestWindowSeconds));
    return {start, end};
}

QCoro::Task<GoogleToolResult> GoogleReadTools::calendarEvents(Arguments arguments) const
{
    // Defaults to 25; a request for 0 becomes 1 and one for 200 becomes 50.
    const qint64 limit = arguments.maxResults ? std::clamp<qint64>(*arguments.maxResults, 1, 50) : 25;
    // Resolved outside the try block, so a bad date refuses the whole call before any calendar is
    // fetched.
    const auto [start, end] = eventWindow(arguments.from, arguments.to);
    const QStringList accounts = searchAccounts(arguments.account);
    const QString query = trimmedWhitespaceAndNewlines(arguments.query.value_or(QString()));

    QList<QPair<QString, Json>> gathered;
    QStringList failed;
    std::optional<QString> lastFailure;
    QList<QPair<QString, QStringList>> logEntries;
    for (const QString &account : accounts) {
        try {
            QUrl listURL(calendarBase + QStringLiteral("/users/me/calendarList"));
            setQuery(listURL, {calendarPair("minAccessRole", QStringLiteral("reader")), calendarPair("maxResults", QStringLiteral("50"))});
            const QList<CalendarEntry> calendars = shownCalendars(parsedAnswer(co_await fetchBytes(listURL, account)));
            QStringList names;
            for (const CalendarEntry &calendar : calendars)
                names.append(calendar.summary.value_or(calendar.id));
            for (const CalendarEntry &calendar : calendars) {
                std::optional<QUrl> url = eventsURL(calendar.id);
                if (!url)
                    continue;
                // Ordering by start time requires singleEvents, which also expands a repeating
                // event into its occurrences. Each calendar is asked for the full limit, since the
                // earliest events may all come from one.
                QList<QPair<QString, QString>> pairs{
                    calendarPair("singleEvents", QStringLiteral("true")), calendarPair("orderBy", QStringLiteral("startTime")),
                    calendarPair("timeMin", DateCoding::formatInternetDateTime(start)),
                    calendarPair("timeMax", DateCoding::formatInternetDateTime(end)), calendarPair("maxResults", QString::number(limit))};
                if (!query.isEmpty())
                    pairs.append(calendarPair("q", query));
                setQuery(*url, pairs);
                const Json events = parsedAnswer(co_await fetchBytes(*url, account));
                if (const Json *items = optionalArray(events, "items")) {
                    for (const Json &event : *items) {
                        if (!event.is_object())
                            unreadable();
                        if (optionalText(event, "status") == QStringLiteral("cancelled"))
                            continue;
                        Json out = outEvent(event, account, calendar.summary);
                        // The key is copied out before the object is moved.
                        QString key = QString::fromStdString(out["start"].get<std::string>());
                        gathered.append({std::move(key), std::move(out)});
                    }
                }
            }
            logEntries.append({account, names});
        } catch (const Refusal &refusal) {
            // Only a Refusal is confined to its account; other exceptions end the call. Events
            // already gathered stay.
            failed.append(account);
            lastFailure = refusal.line();
        }
    }
    // With nothing to show, the last refusal is reported, even if another account answered with no
    // events.
    if (gathered.isEmpty() && lastFailure)
        throw Refusal(*lastFailure);

    // Compares start text by bytes, so the all-day 2025-03-10 precedes 2025-03-10T09:00:00Z. Equal
    // starts keep their gathering order.
    std::stable_sort(gathered.begin(), gathered.end(), [](const auto &a, const auto &b) {
        return a.first.toUtf8() < b.first.toUtf8();
    });
    if (gathered.size() > limit)
        gathered.resize(limit);

    if (m_log) {
        const std::optional<QString> loggedQuery = query.isEmpty() ? std::nullopt : std::optional<QString>(query);
        for (const auto &[account, names] : std::as_const(logEntries)) {
            const std::string accountText = account.toStdString();
            // Counted after the cut, so the log states how many events were returned, not how many
            // were found.
            const int count = int(std::count_if(gathered.cbegin(), gathered.cend(), [&](const auto &item) {
                return item.second["account"].template get<std::string>() == accountText;
            }));
            m_log->record(GoogleReadLog::Events{account, names, loggedQuery, start, end, count});
        }
    }
    Json result = Json::object();
    result["notice"] = notice.toStdString();
    result["events"] = Json::array();
    for (const auto &item : std::as_const(gathered))
        result["events"].push_back(item.second);
    if (!failed.isEmpty())
        result["accounts_that_failed"] = textArray(failed);
    co_return encodeResult(result);
}

} // namespace quorvel
