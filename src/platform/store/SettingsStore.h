#pragma once
// The settings store: integers and floats by key, the only game state that survives the
// application.
//
// Values live in memory, so reads and writes are cheap enough for every frame. Changed values
// are handed to a writer thread of the store's own, which puts them in an SQLite file (WAL, full
// sync, readable by the user only) as one transaction; the frame never waits on the disk or on
// a lock held by another copy of the game. Integers (progress, choices) are handed over at the
// end of the frame that changed them, floats (slider positions) once the oldest change is
// persistDelay() old; everything before a scene load, and at exit the store waits for the file.
//
// Opening keeps what it can: a file that is not a regular file, not ours (another schema) or
// unreadable is moved aside untouched; a damaged one is moved aside after every row that still
// reads back with its type is salvaged into the fresh store. A value of the wrong type counts as
// absent. A file that cannot be written (read-only directory, full disk) is logged once and the
// values stay in memory.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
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
    // Changes whenever a value does; never the same for two stores of the process, nor 0.
    std::uint64_t revision() const { return revision_; }

    // Hands every unsaved change to the writer and waits until it is written (exit, tests and
    // tools; never from the frame loop). True when nothing is left unsaved.
    bool persist();
    // The frame's schedule: hands integers over at once, floats once the oldest unsaved change
    // is persistDelay() old (real time). Never waits.
    void persistIfDue();
    // Hands every unsaved change to the writer. Never waits.
    void handOff();
    // Changes (keys) not yet in the file: in memory, handed over or being written.
    std::size_t unsavedCount() const;
    // Number of transactions that reached the file.
    std::uint64_t commitCount() const;
    // False when the file could not be opened: values are kept in memory only.
    bool hasFile() const { return writer_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    // Values read back from a damaged file when it was moved aside.
    std::size_t salvagedCount() const { return salvaged_; }

    // How long a change may wait before the schedule writes it (seconds, below one).
    void setPersistDelay(double seconds) { persistDelay_ = seconds; }
    double persistDelay() const { return persistDelay_; }

    // Service hooks: the schedule at the end of each frame, everything before a scene load and
    // at exit.
    void endFrame() override { persistIfDue(); }
    void sceneUnloading(Scene&) override { handOff(); }
    void shutdown() override { persist(); }

    enum class Kind { Int = 0, Float = 1 };
    // One value on its way to the file.
    struct Row {
        std::string key;
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0.0f;
    };
    class Writer;

private:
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
    enum class Verdict { Ours, Damaged, Foreign, Unreadable, Failed };

    void markUnsaved(Map::value_type& entry);
    void open();
    bool prepareFile();
    Verdict openFile(std::string& error, int& code);
    Verdict checkFile(std::string& error, int& code);
    bool loadValues(std::string& error, int& code);
    bool replaceAside(Verdict verdict);
    void loadReadOnly();
    void close();
    bool moveAside(const char* why);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;  // owned by the writer once it runs
    Map values_;
    // Entries with unsaved changes; map nodes are stable, so pointers stay valid.
    std::vector<Map::value_type*> unsaved_;
    Clock::time_point oldestUnsaved_{};
    bool unsavedInt_ = false;
    double persistDelay_ = 0.5;
    std::size_t salvaged_ = 0;
    std::unique_ptr<Writer> writer_;
    std::uint64_t revision_ = 0;
    void changed();
};

}  // namespace hh
