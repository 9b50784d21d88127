/*
 * Reads board themes and entries from JSON and gives both a hash that matches their equality.
 * makeDecoder() puts the strategy from dates() into the options for fromJson(), so that an entry's
 * timestamp goes through decodeBoardDate(). There the text has its fraction brought to three
 * digits and is then tried against one date form after another.
 */
#include "boards/BoardDecoding.h"

#include "support/DateCoding.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

BoardTheme BoardTheme::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    BoardTheme theme;
    theme.id = reader.required<QString>("id");
    theme.name = reader.required<QString>("name");
    theme.emoji = reader.optional<QString>("emoji");
    theme.color = reader.optional<QString>("color");
    theme.summary = reader.optional<QString>("summary");
    theme.sortOrder = reader.valueOr<qint64>("sortOrder", 0);
    theme.isUserEdited = reader.valueOr<bool>("isUserEdited", false);
    theme.entryCount = reader.valueOr<qint64>("entryCount", 0);
    theme.openTaskCount = reader.valueOr<qint64>("openTaskCount", 0);
    theme.contextLabel = reader.optional<QString>("contextLabel");
    return theme;
}

// Covers the same fields as the defaulted ==, so equal themes get equal hashes. Each step feeds
// its result in as the next seed. A field added to the struct belongs here too, or themes that
// differ only in it collide.
size_t qHash(const BoardTheme &theme, size_t seed) noexcept
{
    seed = qHashMulti(seed, theme.id, theme.name);
    seed = qHashOptional(theme.emoji, seed);
    seed = qHashOptional(theme.color, seed);
    seed = qHashOptional(theme.summary, seed);
    seed = qHashMulti(seed, theme.sortOrder, theme.isUserEdited, theme.entryCount, theme.openTaskCount);
    return qHashOptional(theme.contextLabel, seed);
}

BoardEntry BoardEntry::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    BoardEntry entry;
    entry.id = reader.required<QString>("id");
    entry.title = reader.required<QString>("title");
    entry.snippet = reader.required<QString>("snippet");
    entry.sourceType = reader.optional<QString>("sourceType");
    entry.timestamp = reader.optional<QDateTime>("timestamp");
    entry.themeId = reader.optional<QString>("themeId");
    // Required here, unlike the theme's count of the same name, which falls back to 0.
    entry.openTaskCount = reader.required<qint64>("openTaskCount");
    return entry;
}

size_t qHash(const BoardEntry &entry, size_t seed) noexcept
{
    seed = qHashMulti(seed, entry.id, entry.title, entry.snippet);
    seed = qHashOptional(entry.sourceType, seed);
    seed = qHashOptional(entry.timestamp, seed);
    seed = qHashOptional(entry.themeId, seed);
    return qHashMulti(seed, entry.openTaskCount);
}

namespace BoardDecoding {

namespace {

QDateTime decodeBoardDate(const Json &value)
{
    // get_ref() works only on a value that holds a string, so other JSON types, null included, are
    // turned away first.
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    const QString text = QString::fromStdString(value.get_ref<const std::string &>());
    const QString normalized = normalizeFractionalSeconds(text);
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(normalized))
        return *date;
    if (auto date = DateCoding::parseInternetDateTime(normalized))
        return *date;
    // The day form reads the text as it came, not the normalised one.
    if (auto date = DateCoding::parseDay(text))
        return *date;
    throw JsonDecodingError::corrupted(QStringLiteral("Unrecognised date format: ") + text);
}

Json encodeBoardDate(const QDateTime &date)
{
    return DateCoding::formatInternetDateTime(date).toStdString();
}

} // namespace

const DateStrategy &dates()
{
    // Built once at the first call and then shared, so callers may keep the returned reference.
    static const DateStrategy strategy(QStringLiteral("board"), &encodeBoardDate, &decodeBoardDate);
    return strategy;
}

JsonOptions makeDecoder()
{
    return JsonOptions::withDates(dates());
}

QString normalizeFractionalSeconds(QStringView text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text.toString();
    // In "10:00:00.5Z" dot is 8 and end stops at 10, so digits is 1; "5" is padded to "500" and
    // the tail "Z" is put back, giving "10:00:00.500Z".
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isDigit())
        ++end;
    const qsizetype digits = end - dot - 1;
    if (digits == 0)
        return text.toString();
    QString fraction = text.mid(dot + 1, std::min<qsizetype>(digits, 3)).toString();
    while (fraction.size() < 3)
        fraction.append(QLatin1Char('0'));
    return text.left(dot + 1).toString() + fraction + text.mid(end).toString();
}

} // namespace BoardDecoding

} // namespace quorvel
