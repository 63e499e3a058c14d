#pragma once
// Opening an address in the player's browser, outside the game.
#include <string>

namespace hh {

// Opens an http or https address: on the desktop with its opener (xdg-open), started with an
// argument vector (no shell); in the browser build in a new tab. Anything else is refused with a
// log line. False when refused or the opener cannot be started; the opener's own failure is not
// waited for.
bool OpenExternalLink(const std::string& url);
// The program OpenExternalLink starts (found on PATH); for tests and other desktops.
void SetExternalLinkOpener(std::string program);

}  // namespace hh
