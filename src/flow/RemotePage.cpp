/*
 * Classifies a page body by plain text matching and prepares its log form.
 */
#include "flow/RemotePage.h"

#include "platform/core/Log.h"

namespace hh {

RemotePageVerdict ReadRemotePage(std::string_view body) {
    if (body.empty() || body.find("!DOCTYPE") != std::string_view::npos ||
        body.find("!doctype") != std::string_view::npos)
        return RemotePageVerdict::Ignore;
    // The match is exact: "OFF" or "off" plus a newline gives AdsOn.
    return body == "off" ? RemotePageVerdict::AdsOff : RemotePageVerdict::AdsOn;
}

std::string LoggablePageBody(std::string_view body) { return EscapeForLog(body, kLoggedBodyBytes); }

}  // namespace hh
