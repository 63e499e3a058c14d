#include "flow/RemotePage.h"

#include <fmt/format.h>

namespace hh {

RemotePageVerdict ReadRemotePage(std::string_view body) {
    if (body.empty() || body.find("!DOCTYPE") != std::string_view::npos ||
        body.find("!doctype") != std::string_view::npos)
        return RemotePageVerdict::Ignore;
    return body == "off" ? RemotePageVerdict::AdsOff : RemotePageVerdict::AdsOn;
}

std::string LoggablePageBody(std::string_view body) {
    constexpr std::size_t kMaxChars = 200;
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        // A UTF-8 continuation byte belongs to the character before it.
        if ((c & 0xC0) == 0x80) {
            out += body[i];
            continue;
        }
        if (chars++ == kMaxChars) break;
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02x}", c);
        else out += body[i];
    }
    return out;
}

}  // namespace hh
