#include "platform/core/Json.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace hh {

namespace {

const Json& NullJson() {
    static const Json null;
    return null;
}

// Deeper documents are not tool inputs; they only exhaust the stack of whoever walks them.
constexpr int kMaxDepth = 128;

// "line L column C" of the byte before `offset` (nlohmann counts the byte that failed as read).
std::string Place(std::string_view text, std::size_t offset) {
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else ++column;
    }
    return fmt::format("line {} column {}", line, column);
}

}  // namespace

const Json& Json::operator[](std::string_view key) const {
    auto it = members_.find(key);
    return it == members_.end() ? NullJson() : it->second;
}

const Json& Json::operator[](std::size_t index) const { return index < items_.size() ? items_[index] : NullJson(); }

bool Json::has(std::string_view key) const { return members_.find(key) != members_.end(); }

// Copies a parsed document into our tree; false (with `error`) on a number that does not fit a
// double, which the parser lets through as infinity.
class JsonBuilder {
public:
    static bool Copy(const nlohmann::json& from, Json& to, std::string& error) {
        using nlohmann::json;
        switch (from.type()) {
            case json::value_t::null: to.kind_ = Json::Kind::Null; return true;
            case json::value_t::boolean: to.kind_ = Json::Kind::Bool, to.bool_ = from.get<bool>(); return true;
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
            case json::value_t::number_float: return CopyNumber(from.get<double>(), to, error);
            case json::value_t::string:
                to.kind_ = Json::Kind::String, to.string_ = from.get<std::string>();
                return true;
            case json::value_t::array:
                to.kind_ = Json::Kind::Array;
                to.items_.resize(from.size());
                for (std::size_t i = 0; i < from.size(); ++i)
                    if (!Copy(from[i], to.items_[i], error)) return false;
                return true;
            case json::value_t::object:
                to.kind_ = Json::Kind::Object;
                for (const auto& [key, value] : from.items())
                    if (!Copy(value, to.members_[key], error)) return false;
                return true;
            default: error = "a value of a kind JSON text cannot hold"; return false;
        }
    }

private:
    static bool CopyNumber(double value, Json& to, std::string& error) {
        if (!std::isfinite(value)) {
            error = "a number too large for a double";
            return false;
        }
        to.kind_ = Json::Kind::Number;
        to.number_ = value;
        return true;
    }
};

std::optional<Json> Json::Parse(std::string_view text, std::string& error) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t,
                                                                    nlohmann::json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text.begin(), text.end(), depthCheck);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message names the offending token and what it expected.
        std::string what = e.what();
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        error = fmt::format("{}: {}", Place(text, e.byte), what);
        return std::nullopt;
    } catch (const nlohmann::json::out_of_range& e) {
        // The only range fault of parsing: a number beyond a double ("number overflow parsing '1e400'").
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        error = fmt::format("a number too large for a double ({})", what);
        return std::nullopt;
    }
    if (tooDeep) {
        error = fmt::format("nested too deeply (more than {} levels)", kMaxDepth);
        return std::nullopt;
    }
    Json out;
    if (!JsonBuilder::Copy(parsed, out, error)) return std::nullopt;
    return out;
}

}  // namespace hh
