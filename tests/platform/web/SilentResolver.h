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

// Runs `body` in that child; its exit code, or kNoNamespaces (with a message in `why`).
int RunWithSilentResolver(const std::function<int()>& body, std::string& why);

}  // namespace hh::test
