/*
 * Puts one sample JSON value through the library's common operations and then through a reader and
 * a writer, so that the templates behind them are instantiated.
 */
#pragma once

// In the precompiled header: the JSON members and codings that nearly every unit uses are
// instantiated here once per build instead of once per unit (clang keeps the header's
// instantiations). Nothing calls this function.

#include "support/Json.h"

#include <string>

namespace quorvel::precompiled {

// Only compiling the body matters. Running it would throw: "key" is overwritten with text below,
// and asking for it as an int is then a type error.
inline void instantiateCommonJson(const JsonOptions &options)
{
    Json object = Json::object();
    Json array = Json::array();
    // Every inner list is a pair that starts with a string, so the library builds an object here,
    // not an array of arrays.
    Json built{{"key", 1}, {"text", "value"}, {"flag", true}, {"number", 1.5}, {"nothing", nullptr}};
    Json copy = built;
    Json moved = std::move(copy);
    moved = object;
    built["key"] = std::string("value");
    array.push_back(built);
    array.emplace_back(object);
    (void)array.dump();
    (void)array.dump(2);
    (void)Json::parse("{}");
    (void)Json::parse(std::string("{}"));
    (void)(built == array);
    (void)(built != array);
    (void)built.contains("key");
    (void)built.find("key");
    (void)built.at("key");
    (void)built.value("key", 0);
    (void)built.value("text", std::string());
    (void)built.size();
    (void)built.empty();
    (void)built.is_object();
    (void)built.get<std::string>();
    (void)built.get<int>();
    (void)built.get<qint64>();
    (void)built.get<double>();
    (void)built.get<bool>();
    for (const auto &item : built.items())
        (void)item.key();
    for (const Json &item : array)
        (void)item.is_string();

    // The reader needs a named object, as its constructor for temporaries is deleted.
    JsonReader reader(built, options);
    (void)reader.required<QString>("text");
    (void)reader.optional<QString>("text");
    (void)reader.optional<QUuid>("id");
    (void)reader.optional<QDateTime>("at");
    (void)reader.optional<bool>("flag");
    (void)reader.optional<int>("key");
    (void)reader.optional<double>("number");
    (void)reader.valueOr<QString>("text", QString());
    (void)reader.valueOr<bool>("flag", false);
    (void)reader.required<QList<QString>>("list");

    JsonWriter writer(options);
    writer.set("text", QString()).set("flag", true).set("key", 1).set("id", QUuid()).set("at", QDateTime());
    // Empty optionals are enough, because the call that encodes the value is compiled whether or
    // not it runs.
    writer.setOptional("maybe", std::optional<QString>()).setOptional("when", std::optional<QDateTime>());
    (void)writer.take();
}

} // namespace quorvel::precompiled
