#pragma once
// A machine of its own for a test: a forked child in new user, network and mount namespaces,
// where the only name server is 127.0.0.1, which takes every question and never answers. A
// lookup there hangs until the resolver's own timeout (seconds), as on a network whose DNS is
// broken, and nothing can leave the child.
#include <functional>
#include <string>

namespace hh::test {

// Exit code of RunWithSilentResolver when the namespaces cannot be made here.
constexpr int kNoNamespaces = 77;

// Runs `body` in that child; its exit code, or kNoNamespaces (with a message in `why`). `body`
// gets the name server's UDP socket, to see whether anyone asked it anything.
int RunWithSilentResolver(const std::function<int(int questions)>& body, std::string& why);

// True when a question is waiting on the name server's socket (without taking it).
bool NameServerWasAsked(int questions);

}  // namespace hh::test
