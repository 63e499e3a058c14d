#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process: a store
// killed mid-write, a lowered file-size limit, a user without the right to write.
#include <functional>

namespace hh::test {

// Runs `body` in a child and returns its exit status (the value `body` returned), or 128 + the
// signal that ended it. The child never returns into the test framework.
int RunInChild(const std::function<int()>& body);

// As RunInChild, with the child as an unprivileged user when the tests run as root (file
// permissions do not bind root).
int RunInChildWithoutPrivileges(const std::function<int()>& body);
// The user RunInChildWithoutPrivileges runs as: nobody when root, else the current user.
unsigned UnprivilegedUid();
unsigned UnprivilegedGid();

}  // namespace hh::test
