/*
 * Turns a JSON tree into the export's text by walking it recursively and appending to one string.
 * value() picks the form for a node, object() and array() write the brackets and call value()
 * again one level deeper, and string() serves both keys and text values. A Writer is good for one
 * document, since take() moves the text out at the end.
 */
#include "export/ExportJsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvel {

namespace {

class Writer
{
public:
    // Here depth is the level of the line on which the value starts. The opening bracket goes on
    // that line, members go one level deeper and the closing bracket returns to depth, so the
    // caller has already written any indentation.
    void value(const Json &json, int depth)
    {
        switch (json.type()) {
        case Json::value_t::object:
            object(json, depth);
            break;
        case Json::value_t::array:
            array(json, depth);
            break;
        case Json::value_t::string:
            string(json.get_ref<const std::string &>());
            break;
        case Json::value_t::null:
            m_out += "null";
            break;
        case Json::value_t::boolean:
            m_out += json.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            // Numbers keep the form they arrived in (an integer stays an integer).
            m_out += json.dump();
            break;
        }
    }

    std::string take() { return std::move(m_out); }

private:
    void indent(int depth) { m_out.append(std::size_t(depth) * 2, ' '); }

    void object(const Json &json, int depth)
    {
        // Without this early return an empty object would spread over three lines, the middle one
        // blank.
        if (json.empty()) {
            m_out += "{}";
            return;
        }
        // Pointers into the tree, so sorting copies no keys or values. They stay valid because the
        // tree is not changed during the walk.
        std::vector<std::pair<const std::string *, const Json *>> members;
        members.reserve(json.size());
        for (auto it = json.begin(); it != json.end(); ++it)
            members.emplace_back(&it.key(), &it.value());
        // Strings compare byte by byte as unsigned values, so "Z" comes before "a" and
        // "created_at" before "entry_id", whatever the locale.
        std::sort(members.begin(), members.end(),
                  [](const auto &a, const auto &b) { return *a.first < *b.first; });
        m_out += "{\n";
        bool first = true;
        for (const auto &[key, member] : members) {
            // The comma goes ahead of each member but the first, so none trails the last.
            if (!first)
                m_out += ",\n";
            first = false;
            indent(depth + 1);
            string(*key);
            m_out += " : ";
            value(*member, depth + 1);
        }
        m_out += '\n';
        indent(depth);
        m_out += '}';
    }

    void array(const Json &json, int depth)
    {
        if (json.empty()) {
            m_out += "[]";
            return;
        }
        m_out += "[\n";
        bool first = true;
        for (const Json &element : json) {
            if (!first)
                m_out += ",\n";
            first = false;
            indent(depth + 1);
            value(element, depth + 1);
        }
        m_out += '\n';
        indent(depth);
        m_out += ']';
    }

    void string(const std::string &text)
    {
        static const char hex[] = "0123456789abcdef";
        m_out += '"';
        for (const char c : text) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '/': m_out += "\\/"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    m_out += "\\u00";
                    m_out += hex[(c >> 4) & 0xF];
                    m_out += hex[c & 0xF];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    std::string m_out;
};

} // namespace

QByteArray writeExportJson(const Json &value)
{
    Writer writer;
    writer.value(value, 0);
    const std::string text = writer.take();
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace quorvel
