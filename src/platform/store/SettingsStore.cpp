#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/core/Compat.h"
#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace hh {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"  // 0 integer, 1 float
    " value NOT NULL) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";
constexpr const char* kTables =
    "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
constexpr const char* kColumns = "SELECT name FROM pragma_table_info('settings')";

// A lock held by another copy of the game: the writer waits this long before giving up
// (milliseconds), then tries again a retry later. The frame never waits for it.
#ifndef __EMSCRIPTEN__
constexpr int kBusyTimeoutMs = 1000;
constexpr auto kRetry = std::chrono::seconds(1);
#endif

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Runs `sql` and returns its first column of every row as text.
bool QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>& out, int& code) {
    sqlite3_stmt* stmt = nullptr;
    out.clear();
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        code = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (code == SQLITE_DONE) code = SQLITE_OK;
    return code == SQLITE_OK;
}

// Runs `sql` and returns its first column of its first row as text ("" when none).
bool QueryText(sqlite3* db, const char* sql, std::string& out, int& code) {
    std::vector<std::string> rows;
    if (!QueryColumn(db, sql, rows, code)) return false;
    out = rows.empty() ? "" : rows.front();
    return true;
}

// A path as an SQLite URI (the characters that end or escape a URI path are encoded).
std::string FileUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri.push_back(c);
    }
    return uri;
}

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Makes the store file private and ours: never through a link, never anything but a regular
// file (a FIFO would block the open forever). SQLite gives its -wal and -shm files the mode of
// the store file, so a 0600 file keeps all three private.
bool CreatePrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// The game's own store, for the page's hide handler.
SettingsStore* gGameStore = nullptr;

}  // namespace

// Called by the page when it is hidden (a phone may drop a hidden tab without warning).
extern "C" EMSCRIPTEN_KEEPALIVE void hh_save_settings() {
    if (gGameStore) gGameStore->persist();
}
#endif

#ifdef __EMSCRIPTEN__
namespace {

// In the browser the data directory is a file system kept in IndexedDB (mounted by the page),
// which holds only what is copied back to it: every commit is.
void SyncBrowserFiles() {
    EM_ASM({
        if (Module.hhSyncFiles) Module.hhSyncFiles();
    });
}

}  // namespace
#endif

// Owns the file once the store is open: every write happens on its thread. The browser has no
// threads: there each hand-over is written at once, at the same save points, and copied back.
class SettingsStore::Writer {
public:
    Writer(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {
        sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
#ifndef __EMSCRIPTEN__
        thread_ = std::thread([this] { loop(); });
#endif
    }
    ~Writer() {
#ifndef __EMSCRIPTEN__
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
#endif
        sqlite3_finalize(upsert_);
        sqlite3_close_v2(db_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A newer value of a key replaces one still waiting.
    void submit(std::vector<Row> rows) {
        {
            std::lock_guard lock(mutex_);
            for (Row& row : rows) pending_.insert_or_assign(row.key, std::move(row));
            fresh_ = true;
        }
#ifdef __EMSCRIPTEN__
        writeNow();
#else
        wake_.notify_all();
#endif
    }

    // Waits for one attempt at everything submitted; true when it all reached the file.
    bool drain() {
#ifdef __EMSCRIPTEN__
        writeNow();
        return pending_.empty();
#else
        std::unique_lock lock(mutex_);
        const std::uint64_t before = attempts_;
        fresh_ = true;
        wake_.notify_all();
        idle_.wait(lock, [&] { return inFlight_ == 0 && (pending_.empty() || attempts_ > before); });
        return pending_.empty();
#endif
    }

    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return pending_.size() + inFlight_;
    }
    std::uint64_t commits() const {
        std::lock_guard lock(mutex_);
        return commits_;
    }

private:
#ifdef __EMSCRIPTEN__
    void writeNow();
#else
    void loop();
#endif
    bool write(const std::vector<Row>& rows);
    void restore(std::vector<Row>& rows);

    sqlite3* db_;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::string, Row, std::less<>> pending_;
    std::size_t inFlight_ = 0;
    bool fresh_ = false;  // something was submitted or drained since the last attempt
#ifndef __EMSCRIPTEN__
    bool stop_ = false;
#endif
    std::uint64_t attempts_ = 0, commits_ = 0;
    std::chrono::steady_clock::time_point retryAt_{};
#ifndef __EMSCRIPTEN__
    std::thread thread_;
#endif
};

#ifdef __EMSCRIPTEN__
// The browser's save: the rows on the page's one thread, then the file system back to
// IndexedDB. Rows that fail wait for the next save point.
void SettingsStore::Writer::writeNow() {
    if (pending_.empty()) return;
    std::vector<Row> batch;
    for (auto& [key, row] : pending_) batch.push_back(std::move(row));
    pending_.clear();
    fresh_ = false;
    ++attempts_;
    if (!write(batch)) {
        restore(batch);
        return;
    }
    ++commits_;
    SyncBrowserFiles();
}
#endif

#ifndef __EMSCRIPTEN__
void SettingsStore::Writer::loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (pending_.empty() || !fresh_) {
            auto woken = [&] { return stop_ || fresh_; };
            // After a failure the rows wait for a retry, or for the next hand-over.
            if (pending_.empty()) wake_.wait(lock, woken);
            else wake_.wait_until(lock, retryAt_, woken);
            if (stop_) break;
            if (pending_.empty()) {
                fresh_ = false;
                idle_.notify_all();
                continue;
            }
        }
        fresh_ = false;
        std::vector<Row> batch;
        for (auto& [key, row] : pending_) batch.push_back(std::move(row));
        pending_.clear();
        inFlight_ = batch.size();
        lock.unlock();
        const bool ok = write(batch);
        lock.lock();
        ++attempts_;
        if (ok) ++commits_;
        else {
            restore(batch);
            retryAt_ = std::chrono::steady_clock::now() + kRetry;
        }
        inFlight_ = 0;
        idle_.notify_all();
    }
}
#endif

// Rows that failed go back unless a newer value of their key came meanwhile.
void SettingsStore::Writer::restore(std::vector<Row>& rows) {
    for (Row& row : rows) pending_.try_emplace(row.key, std::move(row));
}

bool SettingsStore::Writer::write(const std::vector<Row>& rows) {
    auto fail = [this](const char* step) {
        const int code = sqlite3_extended_errcode(db_);
        const std::string message = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        LogWarningOnce("SETTINGS-write:" + file_.string(),
                       "SETTINGS: cannot save to {} ({}: {}, code {}); settings are kept in memory "
                       "and saving is tried again",
                       file_.string(), step, message, code);
        return false;
    };
    if (!upsert_) return fail("prepare");
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    for (const Row& row : rows) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(row.kind));
        if (row.kind == Kind::Int) sqlite3_bind_int(upsert_, 3, row.i);
        else sqlite3_bind_double(upsert_, 3, static_cast<double>(row.f));
        const int code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        if (code != SQLITE_DONE) return fail("write");
    }
    sqlite3_clear_bindings(upsert_);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    return true;
}

SettingsStore::SettingsStore(Engine& engine) {
#ifdef __EMSCRIPTEN__
    gGameStore = this;
#endif
    // An engine without a data directory (a tool, a test) keeps its settings in memory rather
    // than leave a store in whatever directory it runs in.
    if (engine.options().dataDir.empty()) {
        LogInfo("SETTINGS: no data directory; settings are kept in memory for this run");
        return;
    }
    file_ = engine.options().dataDir / "settings.db";
    open();
    changed();
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    open();
    changed();
}

void SettingsStore::changed() {
    static std::atomic<std::uint64_t> revisions{0};
    revision_ = ++revisions;
}

SettingsStore::~SettingsStore() {
    persist();
    writer_.reset();
    close();
#ifdef __EMSCRIPTEN__
    if (gGameStore == this) gGameStore = nullptr;
#endif
}

int SettingsStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Int ? it->second.i : 0;
}

float SettingsStore::getFloat(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Float ? it->second.f : 0.0f;
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    else if (it->second.kind == Kind::Int && it->second.i == value) return;
    it->second.kind = Kind::Int;
    it->second.i = value;
    it->second.f = 0.0f;
    markUnsaved(*it);
    changed();
    unsavedInt_ = true;
}

void SettingsStore::setFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{Kind::Float}).first;
    // Same bits: nothing to save (a slider held still writes its value every frame).
    else if (it->second.kind == Kind::Float && BitCast<std::uint32_t>(it->second.f) == BitCast<std::uint32_t>(value))
        return;
    it->second.kind = Kind::Float;
    it->second.f = value;
    it->second.i = 0;
    markUnsaved(*it);
    changed();
}

void SettingsStore::markUnsaved(Map::value_type& entry) {
    if (entry.second.unsaved) return;
    entry.second.unsaved = true;
    if (unsaved_.empty()) oldestUnsaved_ = Clock::now();
    unsaved_.push_back(&entry);
}

std::size_t SettingsStore::unsavedCount() const { return unsaved_.size() + (writer_ ? writer_->waiting() : 0); }

std::uint64_t SettingsStore::commitCount() const { return writer_ ? writer_->commits() : 0; }

void SettingsStore::persistIfDue() {
    if (unsaved_.empty()) return;
    // A win or a choice is saved at once; a slider's run of values waits until it settles.
    if (unsavedInt_ || std::chrono::duration<double>(Clock::now() - oldestUnsaved_).count() >= persistDelay_) handOff();
}

void SettingsStore::handOff() {
    if (unsaved_.empty() || !writer_) return;
    std::vector<Row> rows;
    rows.reserve(unsaved_.size());
    for (auto* entry : unsaved_) {
        const Value& v = entry->second;
        rows.push_back({entry->first, v.kind, v.i, v.f});
        entry->second.unsaved = false;
    }
    unsaved_.clear();
    unsavedInt_ = false;
    writer_->submit(std::move(rows));
}

bool SettingsStore::persist() {
    if (!writer_) return unsaved_.empty();
    handOff();
    return writer_->drain();
}

void SettingsStore::open() {
    if (!prepareFile()) {
        loadReadOnly();
        return;
    }
    std::string error;
    int code = SQLITE_OK;
    Verdict verdict = openFile(error, code);
    if (verdict == Verdict::Ours && !loadValues(error, code))
        verdict = IsCorruption(code) ? Verdict::Damaged : Verdict::Failed;
    if (verdict != Verdict::Ours && verdict != Verdict::Failed && replaceAside(verdict))
        verdict = openFile(error, code);
    if (verdict == Verdict::Ours) {
        writer_ = std::make_unique<Writer>(std::exchange(db_, nullptr), file_);
        handOff();  // the salvaged values, into the fresh file at once
        return;
    }
    close();
    values_.clear();
    unsaved_.clear();
    LogWarning("SETTINGS: cannot open the store {} ({}); settings are kept in memory for this run", file_.string(),
               error);
    loadReadOnly();
}

// What is at the store's path before SQLite sees it: nothing (made now, private), a regular
// file (ours to open), or anything else, moved aside untouched. False when nothing can be made.
bool SettingsStore::prepareFile() {
    struct stat st {};
    if (::lstat(file_.c_str(), &st) != 0) return CreatePrivateFile(file_);
    if (!S_ISREG(st.st_mode)) {
        return moveAside(S_ISLNK(st.st_mode) ? "a link" : "not a regular file");  // which makes a fresh file
    }
    if (const int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    return true;
}

// Opens the file and judges it; only a file found ours is switched to WAL and given the table.
SettingsStore::Verdict SettingsStore::openFile(std::string& error, int& code) {
    auto fail = [&](const char* step) {
        code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        error = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        if (IsCorruption(code)) return Verdict::Damaged;
        if ((code & 0xff) == SQLITE_PERM || (code & 0xff) == SQLITE_CANTOPEN) {
            const bool unreadable = ::access(file_.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
            if (unreadable) return Verdict::Unreadable;
        }
        return Verdict::Failed;
    };
    close();
    code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db_, 1);
#ifdef __EMSCRIPTEN__
    // The page is the only user of its file system and has one thread: nothing could free a lock
    // while it waited, and SQLite's waits spin there. WAL's index needs memory shared through
    // mmap, which Emscripten only copies; with the lock held for good SQLite keeps the index
    // in its own memory instead. Set before the file is first read, as SQLite asks.
    std::string locking;
    if (!QueryText(db_, "PRAGMA locking_mode=EXCLUSIVE", locking, code)) return fail("locking mode");
#else
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
#endif
    if (const Verdict v = checkFile(error, code); v != Verdict::Ours) return v == Verdict::Failed ? fail("check") : v;

    std::string mode;
    if (!QueryText(db_, "PRAGMA journal_mode=WAL", mode, code)) return fail("journal mode");
    if (mode != "wal")
        LogWarningOnce("SETTINGS-wal:" + file_.string(),
                       "SETTINGS: {} is in journal mode \"{}\", not WAL; saving is still atomic", file_.string(), mode);
    std::string unused;
    if (!QueryText(db_, "PRAGMA synchronous=FULL", unused, code)) return fail("synchronous");
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("schema");
    return Verdict::Ours;
}

// Damaged, or not a settings store of ours (other tables, or a settings table of other
// columns); an empty file is ours to fill.
SettingsStore::Verdict SettingsStore::checkFile(std::string& error, int& code) {
    std::string check;
    // The full check, not the quick one: a store is a few rows, and a quick check passes a file
    // whose rows are out of key order, where a write then reads back a different row.
    if (!QueryText(db_, "PRAGMA integrity_check", check, code))
        return IsCorruption(code) ? Verdict::Damaged : Verdict::Failed;
    std::vector<std::string> tables, columns;
    if (!QueryColumn(db_, kTables, tables, code) || !QueryColumn(db_, kColumns, columns, code))
        return IsCorruption(code) ? Verdict::Damaged : Verdict::Failed;
    const bool foreign = !(tables.empty() || (tables == std::vector<std::string>{"settings"} &&
                                              std::set<std::string>(columns.begin(), columns.end()) ==
                                                  std::set<std::string>{"key", "kind", "value"} &&
                                              columns.size() == 3));
    if (foreign) {
        error = "not a settings store of this game";
        return Verdict::Foreign;
    }
    if (check != "ok") {
        code = SQLITE_CORRUPT;
        error = "check: " + check;
        return Verdict::Damaged;
    }
    return Verdict::Ours;
}

// Reads every row whose value has the type its kind says; any other counts as absent (logged
// once). On an error the rows read so far stay: they are what a damaged file still gives.
bool SettingsStore::loadValues(std::string& error, int& code) {
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db_, kSelectAll, -1, &stmt, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
        code = SQLITE_OK;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (!text) continue;
        const std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_type(stmt, 2);
        const sqlite3_int64 kind = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 1) : -1;
        Value v;
        bool readable = false;
        if (kind == 0 && type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_column_int64(stmt, 2);
            readable = i >= INT_MIN && i <= INT_MAX;
            v.i = static_cast<int>(i);
        } else if (kind == 1 && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double f = sqlite3_column_double(stmt, 2);
            readable = std::isfinite(f) && std::fabs(f) <= static_cast<double>(std::numeric_limits<float>::max());
            v.kind = Kind::Float;
            v.f = static_cast<float>(f);
        } else if (kind != 0 && kind != 1) {
            continue;  // a kind this version does not know: leave it alone
        }
        if (readable) values_.insert_or_assign(key, v);
        else
            LogWarningOnce("SETTINGS-value:" + file_.string() + ":" + key,
                           "SETTINGS: the value of \"{}\" in {} is not a {}; it counts as absent", EscapeForLog(key),
                           file_.string(), kind == 0 ? "32-bit integer" : "number");
    }
    sqlite3_finalize(stmt);
    if (code == SQLITE_DONE) return true;
    code = sqlite3_extended_errcode(db_);
    error = std::string("read: ") + sqlite3_errmsg(db_);
    return false;
}

// Moves a file that is not a usable store aside, salvaging what a damaged one still reads.
bool SettingsStore::replaceAside(Verdict verdict) {
    values_.clear();
    unsaved_.clear();
    if (verdict == Verdict::Damaged && db_) {
        std::string error;
        int code = SQLITE_OK;
        loadValues(error, code);
    }
    close();
    const char* why = verdict == Verdict::Damaged   ? "corrupt"
                      : verdict == Verdict::Foreign ? "not a settings store of this game"
                                                    : "unreadable";
    if (!moveAside(why)) {
        values_.clear();
        return false;
    }
    salvaged_ = values_.size();
    for (auto& entry : values_) markUnsaved(entry);
    if (salvaged_ > 0) LogWarning("SETTINGS: salvaged {} values from the damaged store into the fresh one", salvaged_);
    return true;
}

// A read-only directory may still hold a readable store: start from its values. Without write
// access SQLite cannot make the index of a WAL store, so the last try reads the file as it
// stands, as a store closed cleanly leaves it. Never through a link, never a FIFO.
void SettingsStore::loadReadOnly() {
    struct stat st {};
    if (::lstat(file_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* ro = nullptr;
        const std::string uri = FileUri(file_) + query;
        bool loaded = false;
        if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) ==
            SQLITE_OK) {
            std::swap(db_, ro);
            std::string error;
            int code = SQLITE_OK;
            loaded = loadValues(error, code);
            if (!loaded) values_.clear();
            std::swap(db_, ro);
        }
        sqlite3_close_v2(ro);
        if (loaded) break;
    }
}

void SettingsStore::close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SettingsStore::moveAside(const char* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    for (int n = 1; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n) {
        aside = file_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    fs::rename(file_, aside, ec);
    if (ec) {
        LogWarning("SETTINGS: the store {} is {} and cannot be moved aside: {}", file_.string(), why, ec.message());
        return false;
    }
    // The log belongs to the old file; the shared-memory index is rebuilt from nothing.
    fs::path wal = file_, walAside = aside, shm = file_;
    wal += "-wal";
    walAside += "-wal";
    shm += "-shm";
    if (fs::symlink_status(wal, ec).type() != fs::file_type::not_found) fs::rename(wal, walAside, ec);
    fs::remove(shm, ec);
    LogWarning("SETTINGS: the store {} is {}; moved it to {} and starting on first-run settings", file_.string(), why,
               aside.string());
    CreatePrivateFile(file_);
    return true;
}

}  // namespace hh
