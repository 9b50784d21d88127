#pragma once

#include "support/DateCoding.h"
#include "support/JsonDecodingError.h"
#include "support/UuidText.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <concepts>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quorvel {

class UuidSource;

// What a coder settles for the values it writes and reads: the date form and the UUID letter case
// (reading accepts either case).
// The options travel down into nested records, so one coder's date form, UUID case and sources hold for a whole
// document.
struct JsonOptions
{
    const DateStrategy *dates = &DateStrategy::referenceSeconds();
    UuidCase uuidCase = UuidCase::upper;

    // Where a reader takes what a record must make up while decoding (a missing id, "now" for a
    // missing date); the process's own sources when the caller names none.
    const Clock *clock = nullptr;
    UuidSource *uuids = nullptr;

    static JsonOptions withDates(const DateStrategy &strategy, UuidCase letterCase = UuidCase::upper)
    {
        return JsonOptions{&strategy, letterCase};
    }
    JsonOptions withSources(const Clock &sourceClock, UuidSource &sourceUuids) const
    {
        JsonOptions copy = *this;
        copy.clock = &sourceClock;
        copy.uuids = &sourceUuids;
        return copy;
    }
    const Clock &clockOrSystem() const;
    UuidSource &uuidsOrSystem() const;
};

// Parses UTF-8 JSON text; throws JsonDecodingError (dataCorrupted) when it is not one JSON document.
Json parseJson(QByteArrayView utf8);
std::optional<Json> tryParseJson(QByteArrayView utf8);
QString jsonKeyText(std::string_view key);

// ---- value coding ------------------------------------------------------------------------------
// JsonValueCoding<T> decodes one JSON value into T (throwing JsonDecodingError with a path relative
// to that value) and encodes T. Specialised below for QString, bool, int, qint64, double, float,
// QUuid, QDateTime, QList<T>, QMap<QString, T> and Json; records work through their own
//   static T fromJson(const Json &)            or  static T fromJson(const Json &, const JsonOptions &)
//   Json toJson() const                        or  Json toJson(const JsonOptions &) const
// and text enums through TextEnumJsonCoding (below).

template<typename T>
struct JsonValueCoding
{
    static T decode(const Json &value, const JsonOptions &options)
    {
        if constexpr (requires { { T::fromJson(value, options) } -> std::convertible_to<T>; })
            return T::fromJson(value, options);
        else if constexpr (requires { { T::fromJson(value) } -> std::convertible_to<T>; })
            return T::fromJson(value);
        else
            static_assert(sizeof(T) == 0, "no JSON reading for this type: add fromJson or JsonValueCoding");
    }

    static Json encode(const T &item, const JsonOptions &options)
    {
        if constexpr (requires { { item.toJson(options) } -> std::convertible_to<Json>; })
            return item.toJson(options);
        else if constexpr (requires { { item.toJson() } -> std::convertible_to<Json>; })
            return item.toJson();
        else
            static_assert(sizeof(T) == 0, "no JSON writing for this type: add toJson or JsonValueCoding");
    }
};

template<>
struct JsonValueCoding<Json>
{
    static Json decode(const Json &value, const JsonOptions &) { return value; }
    static Json encode(const Json &value, const JsonOptions &) { return value; }
};

template<>
struct JsonValueCoding<QString>
{
    static QString decode(const Json &value, const JsonOptions &options);
    static Json encode(const QString &value, const JsonOptions &options);
};

template<>
struct JsonValueCoding<bool>
{
    static bool decode(const Json &value, const JsonOptions &options);
    static Json encode(bool value, const JsonOptions &options);
};

// Integers read any JSON number that is a whole value in range (2.0 reads as 2; 2.5 and 1e30 fail).
template<>
struct JsonValueCoding<int>
{
    static int decode(const Json &value, const JsonOptions &options);
    static Json encode(int value, const JsonOptions &options);
};

template<>
struct JsonValueCoding<qint64>
{
    static qint64 decode(const Json &value, const JsonOptions &options);
    static Json encode(qint64 value, const JsonOptions &options);
};

template<>
struct JsonValueCoding<double>
{
    static double decode(const Json &value, const JsonOptions &options);
    static Json encode(double value, const JsonOptions &options);
};

// 32-bit floats are written with their shortest decimal form (0.1f as 0.1, not 0.10000000149…).
template<>
struct JsonValueCoding<float>
{
    static float decode(const Json &value, const JsonOptions &options);
    static Json encode(float value, const JsonOptions &options);
};

// UUIDs: text in the coder's letter case; reading takes either case.
template<>
struct JsonValueCoding<QUuid>
{
    static QUuid decode(const Json &value, const JsonOptions &options);
    static Json encode(const QUuid &value, const JsonOptions &options);
};

// Dates: the coder's date strategy.
template<>
struct JsonValueCoding<QDateTime>
{
    static QDateTime decode(const Json &value, const JsonOptions &options);
    static Json encode(const QDateTime &value, const JsonOptions &options);
};

// Lists fail as a whole on the first bad element; the error names its position.
template<typename T>
struct JsonValueCoding<QList<T>>
{
    static QList<T> decode(const Json &value, const JsonOptions &options)
    {
        if (!value.is_array())
            throw JsonDecodingError::typeMismatch(QStringLiteral("an array"));
        QList<T> result;
        result.reserve(qsizetype(value.size()));
        qsizetype index = 0;
        for (const Json &element : value) {
            if (element.is_null())
                throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound,
                                        {JsonDecodingError::indexComponent(index)});
            try {
                result.append(JsonValueCoding<T>::decode(element, options));
            } catch (const JsonDecodingError &error) {
                throw error.prefixed(JsonDecodingError::indexComponent(index));
            }
            ++index;
        }
        return result;
    }

    static Json encode(const QList<T> &list, const JsonOptions &options)
    {
        Json array = Json::array();
        for (const T &element : list)
            array.push_back(JsonValueCoding<T>::encode(element, options));
        return array;
    }
};

// String-keyed maps: a JSON object. Written in the map's key order (QMap sorts by key).
template<typename T>
struct JsonValueCoding<QMap<QString, T>>
{
    static QMap<QString, T> decode(const Json &value, const JsonOptions &options)
    {
        if (!value.is_object())
            throw JsonDecodingError::typeMismatch(QStringLiteral("an object"));
        QMap<QString, T> result;
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = jsonKeyText(it.key());
            if (it.value().is_null())
                throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, {key});
            try {
                result.insert(key, JsonValueCoding<T>::decode(it.value(), options));
            } catch (const JsonDecodingError &error) {
                throw error.prefixed(key);
            }
        }
        return result;
    }

    static Json encode(const QMap<QString, T> &map, const JsonOptions &options)
    {
        Json object = Json::object();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = JsonValueCoding<T>::encode(it.value(), options);
        return object;
    }
};

// Enumerations with fixed text values: a JSON string that must be exactly one of the texts
// (another text is corrupted data, another JSON type a type mismatch). Use as
//   template<> struct JsonValueCoding<Mood> : TextEnumJsonCoding<Mood, parseMood, toString> {};
template<typename E, std::optional<E> (*Parse)(QStringView), QString (*Format)(E)>
struct TextEnumJsonCoding
{
    static E decode(const Json &value, const JsonOptions &)
    {
        if (!value.is_string())
            throw JsonDecodingError::typeMismatch(QStringLiteral("text"));
        const QString text = QString::fromStdString(value.get_ref<const std::string &>());
        if (const std::optional<E> parsed = Parse(text))
            return *parsed;
        throw JsonDecodingError::corrupted(QStringLiteral("Cannot initialize from invalid value ") + text);
    }

    static Json encode(E value, const JsonOptions &) { return Format(value).toStdString(); }
};

template<typename T>
T decodeJsonValue(const Json &value, const JsonOptions &options = {})
{
    return JsonValueCoding<T>::decode(value, options);
}

template<typename T>
Json encodeJsonValue(const T &value, const JsonOptions &options = {})
{
    return JsonValueCoding<T>::encode(value, options);
}

// ---- reader -------------------------------------------------------------------------------------

// Strict reading of one JSON object (the object must outlive the reader):
//   required<T>(key)         missing → keyNotFound, null → valueNotFound, wrong type → typeMismatch
//   optional<T>(key)         missing or null → nullopt, wrong type → throws
//   valueOr<T>(key, dflt)    missing or null → dflt,    wrong type → throws
//   tolerant<T>(key)         any failure → nullopt (never throws)
//   listSkippingInvalid<T>   missing/null → empty, not an array → throws, bad elements dropped
// Unknown members are ignored. Errors carry the full key path of nested readers and records.
class JsonReader
{
public:
    // Throws typeMismatch when `object` is not a JSON object.
    explicit JsonReader(const Json &object, JsonOptions options = {}, QStringList path = {});
    // A reader keeps a pointer to its object, so a temporary would leave it dangling.
    JsonReader(Json &&object, JsonOptions options = {}, QStringList path = {}) = delete;

    const Json &json() const { return *m_object; }
    const JsonOptions &options() const { return m_options; }
    const QStringList &path() const { return m_path; }

    bool contains(std::string_view key) const;
    // True when the member is missing or null.
    bool isAbsent(std::string_view key) const;
    // The member's raw value; nullptr when missing.
    const Json *find(std::string_view key) const;

    template<typename T>
    T required(std::string_view key) const
    {
        const Json &value = presentValue(key);
        return decodeAt<T>(key, value);
    }

    template<typename T>
    std::optional<T> optional(std::string_view key) const
    {
        const Json *value = find(key);
        if (!value || value->is_null())
            return std::nullopt;
        return decodeAt<T>(key, *value);
    }

    template<typename T>
    T valueOr(std::string_view key, T fallback) const
    {
        const Json *value = find(key);
        if (!value || value->is_null())
            return fallback;
        return decodeAt<T>(key, *value);
    }

    template<typename T>
    std::optional<T> tolerant(std::string_view key) const
    {
        try {
            return optional<T>(key);
        } catch (const JsonDecodingError &) {
            return std::nullopt;
        }
    }

    template<typename T>
    QList<T> listSkippingInvalid(std::string_view key,
                                 const std::function<void(const JsonDecodingError &)> &onSkipped = {}) const
    {
        const Json *value = find(key);
        if (!value || value->is_null())
            return {};
        if (!value->is_array())
            throw error(key, JsonDecodingError::typeMismatch(QStringLiteral("an array")));
        QList<T> result;
        qsizetype index = 0;
        for (const Json &element : *value) {
            try {
                if (element.is_null())
                    throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, {});
                result.append(JsonValueCoding<T>::decode(element, m_options));
            } catch (const JsonDecodingError &failure) {
                if (onSkipped)
                    onSkipped(error(key, failure.prefixed(JsonDecodingError::indexComponent(index))));
            }
            ++index;
        }
        return result;
    }

    // A nested object read with the same options; errors name the full path.
    JsonReader nested(std::string_view key) const;
    std::optional<JsonReader> optionalNested(std::string_view key) const;

    // Runs a decoding step of the caller's own on the member's value (which must be present and not
    // null) so that its JsonDecodingError gets this member's path.
    template<typename F>
    auto decodeWith(std::string_view key, F &&decode) const -> decltype(decode(std::declval<const Json &>()))
    {
        const Json &value = presentValue(key);
        try {
            return decode(value);
        } catch (const JsonDecodingError &failure) {
            throw error(key, failure);
        }
    }

    // The error `failure` (path relative to the member) as seen from this reader's caller.
    JsonDecodingError error(std::string_view key, const JsonDecodingError &failure) const;
    // A corrupted-data error at this member, for rules of the caller's own (e.g. an unknown enum text).
    JsonDecodingError corrupted(std::string_view key, const QString &description) const;

private:
    const Json &presentValue(std::string_view key) const;

    template<typename T>
    T decodeAt(std::string_view key, const Json &value) const
    {
        try {
            return JsonValueCoding<T>::decode(value, m_options);
        } catch (const JsonDecodingError &failure) {
            throw error(key, failure);
        }
    }

    const Json *m_object;
    JsonOptions m_options;
    QStringList m_path;
};

// ---- writer -------------------------------------------------------------------------------------

// Builds one JSON object member by member; members stay in the order they are set.
class JsonWriter
{
public:
    explicit JsonWriter(JsonOptions options = {});

    template<typename T>
    JsonWriter &set(std::string_view key, const T &value)
    {
        m_object[std::string(key)] = JsonValueCoding<T>::encode(value, m_options);
        return *this;
    }

    // Writes nothing for nullopt: absent optionals are left out, never written as null.
    template<typename T>
    JsonWriter &setOptional(std::string_view key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
        return *this;
    }

    // For the wire forms that want an explicit null.
    JsonWriter &setNull(std::string_view key);

    const JsonOptions &options() const { return m_options; }
    const Json &json() const & { return m_object; }
    Json take() { return std::move(m_object); }

private:
    JsonOptions m_options;
    Json m_object = Json::object();
};

} // namespace quorvel
