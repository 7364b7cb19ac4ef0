// A reader of the JSON the page's binding replies with, strict as the
// browser's JSON.parse: a reply that it refuses is one the page could not
// read. Objects, arrays, strings (with every escape, \u as UTF-8), numbers,
// true, false and null.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zedul::testing {

// Turns a JSON text into a tree of values by recursive descent over a single position that moves
// only forward. The value parser picks a branch by the first character and calls itself for the
// items and members, so the nesting of the text becomes the depth of the calls. A false from any
// step goes straight up and the half-built tree is dropped. The caller gets either a whole tree or
// nothing, and looks members up by name in it.
struct JsonValue {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool yes = false;
    double n = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of an object by its name, or nullptr.
    const JsonValue* get(std::string_view name) const
    {
        // Members stay in the order of the text, so a name given twice finds its first value. A
        // value that is no object has no members and gives nullptr.
        for (const auto& [k, v] : members) {
            if (k == name) {
                return &v;
            }
        }
        return nullptr;
    }
};

class JsonReader {
public:
    // The value of the whole text, or nothing when it is no JSON.
    static std::optional<JsonValue> read(std::string_view text)
    {
        JsonReader r(text);
        JsonValue v;
        if (!r.value(v)) {
            return std::nullopt;
        }
        // Blanks after the value are allowed, anything else is not: "1 2" stops at position 2 of 3
        // and is refused.
        r.blanks();
        if (r.at_ != text.size()) {
            return std::nullopt;
        }
        return v;
    }

private:
    explicit JsonReader(std::string_view text) : s_(text) {}

    void blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) {
            ++at_;
        }
    }

    bool take(char c)
    {
        blanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(std::string_view w)
    {
        // Near the end substr gives a shorter piece, which cannot equal the word. On a mismatch
        // the position stays, so the caller can try the next word.
        if (s_.substr(at_, w.size()) != w) {
            return false;
        }
        at_ += w.size();
        return true;
    }

    // The items of an object or an array, after its opening: each read
    // by item, parted by commas, up to close.
    template <typename Item>
    bool list(char close, Item item)
    {
        ++at_;
        // The empty list is settled here, because the loop below requires an item after the
        // opening and after each comma. So "[]" passes and "[1,]" is refused.
        if (take(close)) {
            return true;
        }
        do {
            if (!item()) {
                return false;
            }
        } while (take(','));
        return take(close);
    }

    // Expects a fresh v: null leaves it untouched and a string is appended to its text.
    bool value(JsonValue& v)
    {
        blanks();
        if (at_ >= s_.size()) {
            return false;
        }
        const char c = s_[at_];
        if (c == '{') {
            v.kind = JsonValue::object;
            return list('}', [&] {
                std::string key;
                JsonValue member;
                // string() wants the quote exactly at the position, while take() and value() skip
                // blanks themselves.
                blanks();
                if (!string(key) || !take(':') || !value(member)) {
                    return false;
                }
                v.members.emplace_back(std::move(key), std::move(member));
                return true;
            });
        }
        if (c == '[') {
            v.kind = JsonValue::array;
            return list(']', [&] {
                JsonValue item;
                if (!value(item)) {
                    return false;
                }
                v.items.push_back(std::move(item));
                return true;
            });
        }
        if (c == '"') {
            v.kind = JsonValue::string;
            return string(v.text);
        }
        if (word("true") || word("false")) {
            v.kind = JsonValue::boolean;
            // c was read before word() moved the position, so it still tells true from false.
            v.yes = c == 't';
            return true;
        }
        if (word("null")) {
            return true;
        }
        return number(v);
    }

    bool number(JsonValue& v)
    {
        const std::size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') {
            ++at_;
        }
        // The digits are counted from after the sign, so that "-0" passes while "-", with no
        // digit, and "-01", with a leading zero, are refused.
        const std::size_t digits = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            ++at_;
        }
        if (at_ == digits || (s_[digits] == '0' && at_ - digits > 1)) {
            return false;
        }
        v.kind = JsonValue::number;
        v.n = std::stod(std::string(s_.substr(start, at_ - start)));
        return true;
    }

    // The digit's value, 0 to 15 in either case of letter, or -1 for any other character.
    static int hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A string at at_, its escapes undone; a raw control character in it
    // is no JSON.
    bool string(std::string& out)
    {
        if (at_ >= s_.size() || s_[at_] != '"') {
            return false;
        }
        ++at_;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') {
                return true;
            }
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it
            // would be refused as a control character.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) {
                return false;
            }
            const char e = s_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    // The end of the text counts as a bad digit, so an escape cut short is refused
                    // without reading past the end.
                    const int h = at_ < s_.size() ? hex(s_[at_++]) : -1;
                    if (h < 0) {
                        return false;
                    }
                    code = code * 16 + static_cast<unsigned>(h);
                }
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Only a view: the text must outlive the reader. The strings of the result are copies and do
    // not depend on it.
    std::string_view s_;
    // The next character to read, never past the size of s_.
    std::size_t at_ = 0;
};

}  // namespace zedul::testing
