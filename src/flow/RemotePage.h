#pragma once
// The remote switch page's body read as a decision, apart from the fetch so that any body a
// server may send can be checked on its own.
#include <cstddef>
#include <string>
#include <string_view>

namespace hh {

enum class RemotePageVerdict {
    Ignore,  // empty, or an HTML page (a portal, an error page): keep what was decided before
    AdsOff,  // exactly "off": simple advertisements are switched off
    AdsOn,   // anything else: they are shown
};

RemotePageVerdict ReadRemotePage(std::string_view body);

// The body as the log shows it (EscapeForLog): at most kLoggedBodyBytes bytes of it, anything
// not printable escaped.
constexpr std::size_t kLoggedBodyBytes = 200;
std::string LoggablePageBody(std::string_view body);

}  // namespace hh
