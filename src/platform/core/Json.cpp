#include "platform/core/Json.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>


#include "platform/core/Compat.h"
namespace hh {

namespace {
const Json& NullJson() {
    static const Json null;
    return null;
}
}  // namespace

const Json& Json::operator[](std::string_view key) const {
    auto it = members_.find(key);
    return it == members_.end() ? NullJson() : it->second;
}

const Json& Json::operator[](std::size_t index) const { return index < items_.size() ? items_[index] : NullJson(); }

bool Json::has(std::string_view key) const { return members_.find(key) != members_.end(); }

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    std::optional<Json> document(std::string& error) {
        Json out;
        if (value(out, 0)) {
            space();
            if (i_ == s_.size()) return out;
            fail("text after the document");
        }
        error = error_;
        return std::nullopt;
    }

private:
    static constexpr int kMaxDepth = 200;

    bool fail(std::string_view what) {
        if (!error_.empty()) return false;
        int line = 1, column = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) {
            if (s_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error_ = fmt::format("line {} column {}: {}", line, column, what);
        return false;
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return fail("unknown word");
        i_ += word.size();
        return true;
    }
    bool value(Json& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deeply");
        space();
        if (i_ >= s_.size()) return fail("a value was expected");
        const char c = s_[i_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind_ = Json::Kind::String;
            return string(out.string_);
        }
        if (c == 't' || c == 'f') {
            out.kind_ = Json::Kind::Bool;
            out.bool_ = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') return literal("null");
        return number(out);
    }
    bool number(Json& out) {
        const std::size_t start = i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                                  s_[i_] == '+' || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            ++i_;
        double v = 0.0;
        auto [ptr, ec] = FromChars(s_.data() + start, s_.data() + i_, v);
        if (start == i_ || ec != std::errc{} || ptr != s_.data() + i_) {
            i_ = start;
            return fail("a number was expected");
        }
        out.kind_ = Json::Kind::Number;
        out.number_ = v;
        return true;
    }
    bool string(std::string& out) {
        ++i_;  // opening quote
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i_ >= s_.size()) break;
            const char e = s_[i_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    unsigned code = 0;
                    if (i_ + 4 > s_.size()) return fail("a short \\u escape");
                    auto [ptr, ec] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, code, 16);
                    if (ec != std::errc{} || ptr != s_.data() + i_ + 4) return fail("a bad \\u escape");
                    i_ += 4;
                    // UTF-8 of the code unit (pairs of surrogates are kept as two units).
                    if (code < 0x80) {
                        out.push_back(static_cast<char>(code));
                    } else if (code < 0x800) {
                        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
                        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    } else {
                        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
                        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                    }
                    break;
                }
                default: return fail("an unknown escape");
            }
        }
        return fail("a string without its closing quote");
    }
    bool array(Json& out, int depth) {
        out.kind_ = Json::Kind::Array;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
        while (true) {
            out.items_.emplace_back();
            if (!value(out.items_.back(), depth + 1)) return false;
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            return fail("',' or ']' was expected");
        }
    }
    bool object(Json& out, int depth) {
        out.kind_ = Json::Kind::Object;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
        while (true) {
            space();
            if (i_ >= s_.size() || s_[i_] != '"') return fail("a member name was expected");
            std::string key;
            if (!string(key)) return false;
            space();
            if (i_ >= s_.size() || s_[i_] != ':') return fail("':' was expected");
            ++i_;
            Json member;
            if (!value(member, depth + 1)) return false;
            out.members_.insert_or_assign(std::move(key), std::move(member));
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            return fail("',' or '}' was expected");
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::string error_;
};

std::optional<Json> Json::Parse(std::string_view text, std::string& error) { return JsonParser(text).document(error); }

}  // namespace hh
