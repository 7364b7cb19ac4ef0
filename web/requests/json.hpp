// A small writer of JSON text, for the replies the page reads: objects,
// arrays, strings and whole numbers, written in order as they are added.
// Commas are put where they belong; the caller opens and closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zedul::web {

class Json {
public:
    Json& open_object() { return opening('{'); }
    Json& close_object() { return closing('}'); }
    Json& open_array() { return opening('['); }
    Json& close_array() { return closing(']'); }

    // The name of the next value of an object.
    Json& key(std::string_view name)
    {
        value_start();
        quoted(name);
        text_ += ':';
        after_key_ = true;
        return *this;
    }

    Json& string(std::string_view s)
    {
        value_start();
        quoted(s);
        return *this;
    }

    Json& number(long n)
    {
        value_start();
        text_ += std::to_string(n);
        return *this;
    }

    Json& boolean(bool b)
    {
        value_start();
        text_ += b ? "true" : "false";
        return *this;
    }

    Json& null()
    {
        value_start();
        text_ += "null";
        return *this;
    }

    // An array of strings, whole.
    Json& strings(const std::vector<std::string>& list)
    {
        open_array();
        for (const std::string& s : list) {
            string(s);
        }
        return close_array();
    }

    const std::string& text() const { return text_; }

private:
    // A comma before every value but the first of its container, and none
    // right after a key.
    void value_start()
    {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (!first_.empty()) {
            if (!first_.back()) {
                text_ += ',';
            }
            first_.back() = false;
        }
    }

    Json& opening(char c)
    {
        value_start();
        text_ += c;
        first_.push_back(true);
        return *this;
    }

    Json& closing(char c)
    {
        text_ += c;
        first_.pop_back();
        return *this;
    }

    // A string with the escapes JSON needs; UTF-8 passes as it is.
    void quoted(std::string_view s)
    {
        static constexpr char hex[] = "0123456789abcdef";
        text_ += '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                text_ += '\\';
                text_ += ch;
            } else if (c < 0x20) {
                text_ += "\\u00";
                text_ += hex[c >> 4];
                text_ += hex[c & 0xF];
            } else {
                text_ += ch;
            }
        }
        text_ += '"';
    }

    std::string text_;
    std::vector<bool> first_;
    bool after_key_ = false;
};

}  // namespace zedul::web
