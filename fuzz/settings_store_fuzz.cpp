// The settings store opened on a hostile file: the input is written as the store's file, then
// the store is opened, read, written and persisted. Whatever the file holds, the store opens
// (on the file, on a fresh one after moving it aside, or in memory with a warning), and values
// it reports saved are read back by the next open.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

fs::path& Dir() {
    static fs::path dir;
    return dir;
}

void Empty(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

std::size_t FilesIn(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory file system where there is one: the store syncs every commit.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "hh-settings-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    Dir() = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Dir(), ec);
    });
    hh::SetLogLevel(hh::LogLevel::Error);
    hh::SetLogCapture(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hh::fuzz::Require;
    const fs::path dir = Dir();
    Empty(dir);
    const fs::path file = dir / "settings.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    (void)hh::TakeLogCapture();

    bool saved = false;
    {
        hh::SettingsStore store(file);
        const std::string opened = hh::TakeLogCapture();
        if (!store.hasFile()) Require(!opened.empty(), "a store kept in memory says why");
        // Anything beside the store's own files is the hostile file moved aside: say so.
        if (FilesIn(dir) > 3) Require(!opened.empty(), "a file moved aside is reported");

        for (const char* key : {"Language", "CompletedLevels", "MusicVolume", "AdsRemoved", ""}) {
            (void)store.getInt(key);
            (void)store.getFloat(key);
            (void)store.hasKey(key);
        }
        store.setInt("CompletedLevels", store.getInt("CompletedLevels") + 1);
        store.setFloat("MusicVolume", 0.25f);
        store.setInt("fuzz \xff key", -7);
        saved = store.persist() && store.hasFile();
        Require(saved || !hh::TakeLogCapture().empty() || !store.hasFile(), "a failed save is reported");
    }
    if (saved) {
        hh::SettingsStore again(file);
        if (again.hasFile()) {
            Require(again.getFloat("MusicVolume") == 0.25f, "a saved float is read back");
            Require(again.getInt("fuzz \xff key") == -7, "a saved integer is read back");
        }
    }
    (void)hh::TakeLogCapture();
    return 0;
}
