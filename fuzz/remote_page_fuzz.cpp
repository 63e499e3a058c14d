// The remote switch page's body: any body gives a decision, and the log's copy of it is bounded
// and free of control characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "flow/RemotePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hh::fuzz::Require;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const hh::RemotePageVerdict verdict = hh::ReadRemotePage(body);
    Require((verdict == hh::RemotePageVerdict::AdsOff) == (body == "off"), "only \"off\" switches advertisements off");
    if (body.empty()) Require(verdict == hh::RemotePageVerdict::Ignore, "an empty page changes nothing");

    const std::string shown = hh::LoggablePageBody(body);
    std::size_t chars = 0;
    for (char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        Require(c >= 0x20 && c != 0x7F, "the logged body has no control characters");
        if ((c & 0xC0) != 0x80) ++chars;
    }
    // An escape is at most four characters ("\x1f") for one character of the body.
    Require(chars <= 200 * 4, "the logged body is bounded");
    return 0;
}
