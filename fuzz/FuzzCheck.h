#pragma once
// What every reader under fuzzing promises: a refusal always says where and why.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenes/LevelFile.h"

namespace hh::fuzz {

// Stops the run (libFuzzer keeps the input) when `ok` is false.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

inline void RequireClearRefusal(const LevelError& error, const std::string& file) {
    Require(!error.message.empty(), "a refused file has a message");
    Require(error.file == file, "a refusal names the file it refused");
    Require(error.line >= 0 && error.column >= 0, "a refusal points at a place in the file");
    Require(!error.describe().empty(), "a refusal can be shown");
}

}  // namespace hh::fuzz
