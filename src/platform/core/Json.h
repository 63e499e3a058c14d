#pragma once
// JSON documents for tool inputs (benchmark scenes), read by nlohmann-json into a small tree of
// our own: values, arrays and objects in memory, with the place of the first fault when the text
// is not JSON (leading zeros, broken surrogates and numbers beyond a double are faults).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Reads a whole document; on a fault returns nothing and sets `error` ("line L column C: ...").
    static std::optional<Json> Parse(std::string_view text, std::string& error);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    double number(double fallback = 0.0) const { return kind_ == Kind::Number ? number_ : fallback; }
    bool boolean(bool fallback = false) const { return kind_ == Kind::Bool ? bool_ : fallback; }
    const std::string& string() const { return string_; }
    const std::vector<Json>& items() const { return items_; }
    std::size_t size() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }

    // Member or element; a shared null value when absent, so lookups chain safely.
    const Json& operator[](std::string_view key) const;
    const Json& operator[](std::size_t index) const;
    bool has(std::string_view key) const;

private:
    friend class JsonBuilder;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<Json> items_;
    std::map<std::string, Json, std::less<>> members_;
};

}  // namespace hh
