/*
 * Turns JSON values into Qt and C++ types and back, and reads JSON objects member by member. Text
 * becomes a Json value through the parse functions; a reader then looks up members in it, and the
 * header's templates hand each one to the matching value coding here. A coding does not know where
 * its value sits, so its errors are relative to that value, and the reader puts its own path and
 * the key in front as they pass through.
 */
#include "support/Json.h"

#include "support/Clock.h"
#include "support/UuidSource.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvel {

namespace {

// A whole number in [min, max], from any JSON number form.
template<typename Int>
Int wholeNumber(const Json &value)
{
    // Must come before the signed test, which is also true for unsigned numbers:
    // 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass the range
    // check.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<Int>::max()))
            throw JsonDecodingError::corrupted(QStringLiteral("number does not fit"));
        return Int(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::int64_t(std::numeric_limits<Int>::min()) || number > std::int64_t(std::numeric_limits<Int>::max()))
            throw JsonDecodingError::corrupted(QStringLiteral("number does not fit"));
        return Int(number);
    }
    if (value.is_number_float()) {
        // NaN fails the first comparison because it is unequal to itself, and infinity fails a
        // bound. For int the upper bound is 2^31, so 2147483647.0 passes and 2147483648.0 throws.
        // The cast below needs these checks, since converting an out-of-range double is undefined
        // behaviour.
        const double number = value.get<double>();
        // 2^63 itself is out of range for a 64-bit integer, hence the strict upper bound.
        if (std::trunc(number) != number || number < double(std::numeric_limits<Int>::min())
            || number >= std::ldexp(1.0, std::numeric_limits<Int>::digits))
            throw JsonDecodingError::corrupted(QStringLiteral("number does not fit"));
        return Int(number);
    }
    throw JsonDecodingError::typeMismatch(QStringLiteral("a number"));
}

} // namespace

const Clock &JsonOptions::clockOrSystem() const
{
    return clock ? *clock : Clock::system();
}

UuidSource &JsonOptions::uuidsOrSystem() const
{
    return uuids ? *uuids : UuidSource::system();
}

Json parseJson(QByteArrayView utf8)
{
    try {
        return Json::parse(utf8.begin(), utf8.end());
    } catch (const Json::exception &) {
        throw JsonDecodingError::corrupted(QStringLiteral("The given data was not valid JSON."));
    }
}

std::optional<Json> tryParseJson(QByteArrayView utf8)
{
    // The last argument turns exceptions off, so bad text comes back as a discarded value. The
    // valid document "null" is not discarded and returns an optional that holds a JSON null.
    Json parsed = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

QString jsonKeyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString JsonValueCoding<QString>::decode(const Json &value, const JsonOptions &)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Json JsonValueCoding<QString>::encode(const QString &value, const JsonOptions &)
{
    // A null QString is written as "" and so reads back as empty, not null.
    return value.toStdString();
}

bool JsonValueCoding<bool>::decode(const Json &value, const JsonOptions &)
{
    if (!value.is_boolean())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a flag"));
    return value.get<bool>();
}

Json JsonValueCoding<bool>::encode(bool value, const JsonOptions &)
{
    return value;
}

int JsonValueCoding<int>::decode(const Json &value, const JsonOptions &)
{
    return wholeNumber<int>(value);
}

Json JsonValueCoding<int>::encode(int value, const JsonOptions &)
{
    return value;
}

qint64 JsonValueCoding<qint64>::decode(const Json &value, const JsonOptions &)
{
    return wholeNumber<qint64>(value);
}

Json JsonValueCoding<qint64>::encode(qint64 value, const JsonOptions &)
{
    return std::int64_t(value);
}

double JsonValueCoding<double>::decode(const Json &value, const JsonOptions &)
{
    if (!value.is_number())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a number"));
    // Integer forms are accepted too; whole numbers beyond 2^53 may be rounded.
    return value.get<double>();
}

Json JsonValueCoding<double>::encode(double value, const JsonOptions &)
{
    return value;
}

float JsonValueCoding<float>::decode(const Json &value, const JsonOptions &)
{
    if (!value.is_number())
        throw JsonDecodingError::typeMismatch(QStringLiteral("a number"));
    return float(value.get<double>());
}

Json JsonValueCoding<float>::encode(float value, const JsonOptions &)
{
    if (!std::isfinite(value))
        return double(value);
    // The shortest text that reads back as this float, widened from that text.
    char buffer[32];
    // One byte is held back because to_chars writes no terminator and strtod needs one. 0.1f gives
    // the text "0.1", which reads back as the double 0.1, while a direct cast would give
    // 0.10000000149011612.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    if (error != std::errc())
        return double(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

QUuid JsonValueCoding<QUuid>::decode(const Json &value, const JsonOptions &)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(QStringLiteral("UUID text"));
    const std::string &text = value.get_ref<const std::string &>();
    if (auto id = parseUuidText(QString::fromUtf8(text.data(), qsizetype(text.size()))))
        return *id;
    throw JsonDecodingError::corrupted(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

Json JsonValueCoding<QUuid>::encode(const QUuid &value, const JsonOptions &options)
{
    return uuidText(value, options.uuidCase).toStdString();
}

QDateTime JsonValueCoding<QDateTime>::decode(const Json &value, const JsonOptions &options)
{
    // The strategy pointer is used without a null check, so options must always carry one; the
    // default does.
    return options.dates->decode(value);
}

Json JsonValueCoding<QDateTime>::encode(const QDateTime &value, const JsonOptions &options)
{
    return options.dates->encode(value);
}

JsonReader::JsonReader(const Json &object, JsonOptions options, QStringList path)
    : m_object(&object)
    , m_options(options)
    , m_path(std::move(path))
{
    // The path is added here because a nested reader is built outside the member decoding that
    // would otherwise add it.
    if (!object.is_object())
        throw JsonDecodingError::typeMismatch(QStringLiteral("an object")).prefixed(m_path);
}

bool JsonReader::contains(std::string_view key) const
{
    return find(key) != nullptr;
}

bool JsonReader::isAbsent(std::string_view key) const
{
    const Json *value = find(key);
    return !value || value->is_null();
}

const Json *JsonReader::find(std::string_view key) const
{
    // A member holding null gives a non-null pointer to a JSON null, so callers that treat null as
    // absent must test for both.
    const auto it = m_object->find(key);
    return it == m_object->end() ? nullptr : &*it;
}

JsonReader JsonReader::nested(std::string_view key) const
{
    // The member is passed by reference into the same document, so the nested reader also depends
    // on the outermost object staying alive. A reader at path a that opens b gets the path a, b.
    return JsonReader(presentValue(key), m_options, m_path + QStringList{jsonKeyText(key)});
}

std::optional<JsonReader> JsonReader::optionalNested(std::string_view key) const
{
    const Json *value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    // Only a missing or null member gives nullopt; one of another type still throws in the
    // constructor.
    return JsonReader(*value, m_options, m_path + QStringList{jsonKeyText(key)});
}

JsonDecodingError JsonReader::error(std::string_view key, const JsonDecodingError &failure) const
{
    // With reader path a, key b and a failure at list index 2, the result names a, then b, then
    // index 2.
    return failure.prefixed(m_path + QStringList{jsonKeyText(key)});
}

JsonDecodingError JsonReader::corrupted(std::string_view key, const QString &description) const
{
    return error(key, JsonDecodingError::corrupted(description));
}

const Json &JsonReader::presentValue(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, m_path + QStringList{jsonKeyText(key)});
    if (value->is_null())
        throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, m_path + QStringList{jsonKeyText(key)});
    return *value;
}

JsonWriter::JsonWriter(JsonOptions options)
    : m_options(options)
{
}

JsonWriter &JsonWriter::setNull(std::string_view key)
{
    // Adds the member if it is new and otherwise replaces its earlier value.
    m_object[std::string(key)] = nullptr;
    return *this;
}

} // namespace quorvel
