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
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        Require(c >= 0x20 && c != 0x7F, "the logged body has no control characters");
        if (c == 0xC2 && i + 1 < shown.size())
            Require(static_cast<unsigned char>(shown[i + 1]) >= 0xA0, "the logged body has no C1 controls");
    }
    // Bytes, whatever the characters: the cap, then "... (N bytes)".
    Require(shown.size() <= hh::kLoggedBodyBytes + 32, "the logged body is bounded");
    return 0;
}
