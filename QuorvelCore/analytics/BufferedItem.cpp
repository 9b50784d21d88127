/*
 * Carries an event or profile update through JSON without losing the types of its values. make
 * sorts the values into one map per type, encodeBufferedItems writes each map as its own object,
 * decodeBufferedItems reads them back strictly, and properties merges them again. The separate
 * maps are what tells a date from a plain number, since both are JSON numbers. Writer and reader
 * must agree on the key names and kind texts, because one item that does not fit makes the whole
 * list decode as empty.
 */
#include "analytics/BufferedItem.h"

#include "support/DateCoding.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QUuid>

#include <nlohmann/json.hpp>

#include <cmath>

namespace quorvel {
namespace {

// decodeItem requires every one of these, even when a map is empty. A key added here makes files
// written without it decode to nothing.
constexpr const char *itemKeys[] = {"kind", "name", "stringProps", "intProps", "doubleProps", "boolProps", "dateProps", "timestamp"};

// Stops at the first value that `read` refuses. `into` may then be partly filled, so the caller
// has to discard the item.
template <typename T, typename Read>
bool readMap(const Json &object, QMap<QString, T> &into, Read read)
{
    if (!object.is_object())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<T> value = read(it.value());
        if (!value)
            return false;
        into.insert(QString::fromStdString(it.key()), *value);
    }
    return true;
}

std::optional<BufferedItem> decodeItem(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // Checked up front because the lookups below use operator[] on a const object, which needs the
    // key to exist.
    for (const char *key : itemKeys) {
        if (!json.contains(key))
            return std::nullopt;
    }
    BufferedItem item;
    const Json &kind = json["kind"];
    // A kind that is not a string compares unequal to both texts and so ends in the refusal below.
    if (kind == "event")
        item.kind = BufferedItem::Kind::event;
    else if (kind == "people")
        item.kind = BufferedItem::Kind::people;
    else
        return std::nullopt;
    if (!json["name"].is_string() || !json["timestamp"].is_number())
        return std::nullopt;
    item.name = QString::fromStdString(json["name"].get<std::string>());
    const double stamp = json["timestamp"].get<double>();
    // A value that is not finite has no date, so it is refused before the conversion.
    if (!std::isfinite(stamp))
        return std::nullopt;
    item.timestamp = DateCoding::fromReferenceSeconds(stamp);
    // The chain stops at the first map that fails. intProps refuses 3.0, while doubleProps takes
    // any JSON number and reads 3 as 3.0.
    const bool maps =
        readMap(json["stringProps"], item.stringProps,
                [](const Json &v) { return v.is_string() ? std::optional(QString::fromStdString(v.get<std::string>())) : std::nullopt; })
        && readMap(json["intProps"], item.intProps,
                   [](const Json &v) { return v.is_number_integer() ? std::optional(v.get<qint64>()) : std::nullopt; })
        && readMap(json["doubleProps"], item.doubleProps,
                   [](const Json &v) { return v.is_number() ? std::optional(v.get<double>()) : std::nullopt; })
        && readMap(json["boolProps"], item.boolProps,
                   [](const Json &v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; })
        && readMap(json["dateProps"], item.dateProps, [](const Json &v) -> std::optional<QDateTime> {
               if (!v.is_number() || !std::isfinite(v.get<double>()))
                   return std::nullopt;
               return DateCoding::fromReferenceSeconds(v.get<double>());
           });
    if (!maps)
        return std::nullopt;
    return item;
}

// Starting from an object makes an empty map come out as {} and not null, which readMap would
// refuse.
template <typename T, typename Write>
Json writeMap(const QMap<QString, T> &map, Write write)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[it.key().toStdString()] = write(it.value());
    return object;
}

} // namespace

// Chooses the map by the type the QVariant holds, without trying conversions: the text "5" stays
// in stringProps.
BufferedItem BufferedItem::make(Kind kind, const QString &name, const QVariantMap &properties, const QDateTime &now)
{
    BufferedItem item{.kind = kind, .name = name, .timestamp = now};
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant &value = it.value();
        switch (value.typeId()) {
        case QMetaType::QString:
            item.stringProps.insert(it.key(), value.toString());
            break;
        case QMetaType::Bool:
            item.boolProps.insert(it.key(), value.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            // Every integer width is widened to 64 bits, so an int comes back from properties as a
            // qlonglong.
            item.intProps.insert(it.key(), value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // JSON has no NaN or infinity: one would make the whole file unreadable.
            if (std::isfinite(value.toDouble()))
                item.doubleProps.insert(it.key(), value.toDouble());
            break;
        case QMetaType::QDateTime:
            item.dateProps.insert(it.key(), value.toDateTime());
            break;
        case QMetaType::QUuid:
            // An identifier is kept as upper-case text and comes back as a string, not as a QUuid.
            item.stringProps.insert(it.key(), upperText(value.toUuid()));
            break;
        default:
            // A type without a map of its own, such as a list, is left out of the item.
            break;
        }
    }
    return item;
}

// make files each key under one type, so nothing collides for its items. If a decoded item repeats
// a key across maps, the later loop wins: a date replaces a text.
QVariantMap BufferedItem::properties() const
{
    QVariantMap map;
    for (auto it = stringProps.cbegin(); it != stringProps.cend(); ++it)
        map.insert(it.key(), it.value());
    for (auto it = intProps.cbegin(); it != intProps.cend(); ++it)
        map.insert(it.key(), it.value());
    for (auto it = doubleProps.cbegin(); it != doubleProps.cend(); ++it)
        map.insert(it.key(), it.value());
    for (auto it = boolProps.cbegin(); it != boolProps.cend(); ++it)
        map.insert(it.key(), it.value());
    for (auto it = dateProps.cbegin(); it != dateProps.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QList<BufferedItem> decodeBufferedItems(const QByteArray &bytes)
{
    const std::optional<Json> json = tryParseJson(bytes);
    // Damaged text and JSON that is not an array give the same empty list as "[]".
    if (!json || !json->is_array())
        return {};
    QList<BufferedItem> items;
    for (const Json &element : *json) {
        std::optional<BufferedItem> item = decodeItem(element);
        // One bad element discards the items already decoded too, so a caller gets the complete
        // list or none of it.
        if (!item)
            return {};
        items.append(std::move(*item));
    }
    return items;
}

QByteArray encodeBufferedItems(const QList<BufferedItem> &items)
{
    Json array = Json::array();
    for (const BufferedItem &item : items) {
        Json object = Json::object();
        // These two texts are the ones decodeItem compares with; a new kind needs a branch in both
        // places.
        object["kind"] = item.kind == BufferedItem::Kind::event ? "event" : "people";
        object["name"] = item.name.toStdString();
        object["stringProps"] = writeMap(item.stringProps, [](const QString &v) { return v.toStdString(); });
        object["intProps"] = writeMap(item.intProps, [](qint64 v) { return v; });
        object["doubleProps"] = writeMap(item.doubleProps, [](double v) { return v; });
        object["boolProps"] = writeMap(item.boolProps, [](bool v) { return v; });
        // Dates are written as seconds in the same form as the timestamp, and only their place
        // under dateProps marks them as dates for the reader.
        object["dateProps"] = writeMap(item.dateProps, [](const QDateTime &v) { return DateCoding::toReferenceSeconds(v); });
        object["timestamp"] = DateCoding::toReferenceSeconds(item.timestamp);
        array.push_back(std::move(object));
    }
    return QByteArray::fromStdString(array.dump());
}

} // namespace quorvel
