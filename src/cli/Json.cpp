/*
 * Builds JSON text by hand. JsonString quotes one UTF-8 string; JsonObject collects "key":value
 * pairs in body_, and each Add goes through Key, which puts in the commas. JsonArray and
 * JsonIntArray join values into arrays. AddRaw values and JsonArray elements go in exactly as
 * given, so the caller must pass text that is already valid JSON.
 */
#include "Json.h"

#include <cstdio>

#include "TerminalText.h"

namespace qbx {

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            // DEL, C1 and the bidirectional overrides are valid JSON as they
            // stand, but act on a terminal the output may reach.
            char32_t code = 0;
            if (const size_t n = Utf8Sequence(utf8, i, code); n > 0 && ActsOnTerminal(code)) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(code));
                out += buf;
                i += n - 1;
            } else {
                out += static_cast<char>(c);
            }
        }
        }
    }
    return out + "\"";
}

void JsonObject::Key(const std::string& key) {
    // A comma goes before every key but the first, so the pairs never need trimming afterwards.
    if (!body_.empty()) body_ += ",";
    body_ += JsonString(key) + ":";
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& utf8) {
    Key(key);
    body_ += JsonString(utf8);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddRaw(const std::string& key, const std::string& json) {
    Key(key);
    body_ += json;
    return *this;
}

// An empty list gives "[]". Otherwise each element goes on a line of its own, and each must
// already be JSON text.
std::string JsonArray(const std::vector<std::string>& elements) {
    if (elements.empty()) return "[]";
    std::string out = "[\n";
    for (size_t i = 0; i < elements.size(); ++i) out += elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    return out + "]";
}

// Compact and on one line: {1, 2} gives "[1,2]".
std::string JsonIntArray(const std::vector<int64_t>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out + "]";
}

}  // namespace qbx
