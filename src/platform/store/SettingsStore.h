#pragma once
// The settings store: integers and floats by key, the only game state that survives the
// application.
//
// Values live in memory, so reads and writes are cheap enough for every frame. Changed values
// go to an SQLite file (WAL, full sync, readable by the user only) as one transaction: on the
// store's own schedule (within a second of the first unsaved change, checked at the end of each
// frame), before every scene load, and at exit. A file that is corrupt or unreadable is moved
// aside and the game starts on an empty store; a file that cannot be written (read-only
// directory, full disk) is logged once and the values stay in memory.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hh {

class SettingsStore : public Service {
public:
    // The store file of the game: settings.db in the engine's data directory (in memory only
    // when the engine has none).
    explicit SettingsStore(Engine& engine);
    // A store at `file`, for tests and tools; persist() or destruction writes it.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // An absent key, or one written with the other type, reads 0 / 0.0.
    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    // The value (and its type) replaces any earlier one.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    bool hasKey(std::string_view key) const;

    // Writes every unsaved change now, as one transaction. True when nothing is left unsaved.
    bool persist();
    // Persists if the oldest unsaved change is at least persistDelay() old (real time).
    void persistIfDue();
    // Unsaved changes (keys).
    std::size_t unsavedCount() const { return unsaved_.size(); }
    // Number of transactions that reached the file.
    std::uint64_t commitCount() const { return commits_; }
    // False when the file could not be opened: values are kept in memory only.
    bool hasFile() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    // How long a change may wait before the schedule writes it (seconds, below one).
    void setPersistDelay(double seconds) { persistDelay_ = seconds; }
    double persistDelay() const { return persistDelay_; }

    // Service hooks: the schedule at the end of each frame, everything before a scene load and
    // at exit.
    void endFrame() override { persistIfDue(); }
    void sceneUnloading(Scene&) override { persist(); }
    void shutdown() override { persist(); }

private:
    enum class Kind { Int = 0, Float = 1 };
    struct Value {
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0.0f;
        bool unsaved = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using Clock = std::chrono::steady_clock;

    Value& slot(std::string_view key);
    void markUnsaved(Map::value_type& entry);
    void open();
    bool openFile(std::string& error, int& code);
    bool loadValues(std::string& error, int& code);
    void close();
    bool moveAside(const char* why);
    bool writeUnsaved();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    Map values_;
    // Entries with unsaved changes; map nodes are stable, so pointers stay valid.
    std::vector<Map::value_type*> unsaved_;
    Clock::time_point oldestUnsaved_{};
    double persistDelay_ = 0.5;
    std::uint64_t commits_ = 0;
};

}  // namespace hh
