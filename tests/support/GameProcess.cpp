/*
 * Runs the game through a shell pipe and returns its exit status with its collected output.
 */
#include "support/GameProcess.h"

#include <sys/wait.h>

#include <cstdio>

namespace hh::test {

std::pair<int, std::string> RunGame(const std::string& args, const std::string& env) {
    // `env` and `args` are unquoted, so the shell reads variables and splits arguments.
    const std::string command = env + " '" + HH_HUSHHOUSE_EXE + "' " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace hh::test
