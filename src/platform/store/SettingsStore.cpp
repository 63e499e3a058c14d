#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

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

// A lock held by another copy of the game: wait this long before giving up (milliseconds). The
// wait happens on the frame loop, so it stays short; the schedule simply tries again.
constexpr int kBusyTimeoutMs = 100;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Runs `sql` and returns its first column of its first row as text ("" when none).
bool QueryText(sqlite3* db, const char* sql, std::string& out, int& code) {
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
        out.clear();
        code = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_OK;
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

namespace {

// In the browser the data directory is a file system kept in IndexedDB (mounted by the page),
// which holds only what is copied back to it: every commit is. Elsewhere, nothing to do.
void SyncBrowserFiles() {
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (Module.hhSyncFiles) Module.hhSyncFiles(); });
#endif
}

}  // namespace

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
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { open(); }

SettingsStore::~SettingsStore() {
    persist();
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
}

void SettingsStore::setFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{Kind::Float}).first;
    // Same bits: nothing to save (a slider held still writes its value every frame).
    else if (it->second.kind == Kind::Float &&
             BitCast<std::uint32_t>(it->second.f) == BitCast<std::uint32_t>(value))
        return;
    it->second.kind = Kind::Float;
    it->second.f = value;
    it->second.i = 0;
    markUnsaved(*it);
}

void SettingsStore::markUnsaved(Map::value_type& entry) {
    if (entry.second.unsaved) return;
    entry.second.unsaved = true;
    if (unsaved_.empty()) oldestUnsaved_ = Clock::now();
    unsaved_.push_back(&entry);
}

void SettingsStore::persistIfDue() {
    if (unsaved_.empty()) return;
    if (std::chrono::duration<double>(Clock::now() - oldestUnsaved_).count() < persistDelay_) return;
    if (!persist()) oldestUnsaved_ = Clock::now();  // try again one delay later
}

bool SettingsStore::persist() {
    if (unsaved_.empty()) return true;
    if (!db_ || !writeUnsaved()) return false;
    for (auto* entry : unsaved_) entry->second.unsaved = false;
    unsaved_.clear();
    ++commits_;
    SyncBrowserFiles();
    return true;
}

bool SettingsStore::writeUnsaved() {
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
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    for (auto* entry : unsaved_) {
        const Value& v = entry->second;
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, entry->first.data(), static_cast<int>(entry->first.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, static_cast<int>(v.kind));
        if (v.kind == Kind::Int) sqlite3_bind_int(upsert_, 3, v.i);
        else sqlite3_bind_double(upsert_, 3, static_cast<double>(v.f));
        const int code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        if (code != SQLITE_DONE) return fail("write");
    }
    sqlite3_clear_bindings(upsert_);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    return true;
}

void SettingsStore::open() {
    // SQLite gives its -wal and -shm files the mode of the store file, so making the file
    // ourselves with 0600 keeps all three private.
    if (int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }

    std::string error;
    int code = SQLITE_OK;
    if (openFile(error, code) && loadValues(error, code)) return;
    close();
    values_.clear();

    std::error_code ec;
    const bool exists = std::filesystem::exists(file_, ec);
    const bool unreadable = exists && ::access(file_.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
    if (IsCorruption(code) || unreadable || (exists && std::filesystem::is_directory(file_, ec))) {
        if (moveAside(IsCorruption(code) ? "corrupt" : "unreadable") && openFile(error, code) &&
            loadValues(error, code))
            return;
        close();
        values_.clear();
    }

    LogWarning("SETTINGS: cannot open the store {} ({}); settings are kept in memory for this run",
               file_.string(), error);
    // A read-only directory may still hold a readable store: start from its values. Without
    // write access SQLite cannot make the index of a WAL store, so the last try reads the file
    // as it stands, as a store closed cleanly leaves it.
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* ro = nullptr;
        const std::string uri = FileUri(file_) + query;
        bool loaded = false;
        if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            std::swap(db_, ro);
            loaded = loadValues(error, code);
            if (!loaded) values_.clear();
            std::swap(db_, ro);
        }
        sqlite3_close_v2(ro);
        if (loaded) break;
    }
}

bool SettingsStore::openFile(std::string& error, int& code) {
    auto fail = [&](const char* step) {
        code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        error = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    };
    code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::string mode;
    if (!QueryText(db_, "PRAGMA journal_mode=WAL", mode, code)) return fail("journal mode");
    if (mode != "wal")
        LogWarningOnce("SETTINGS-wal:" + file_.string(),
                       "SETTINGS: {} is in journal mode \"{}\", not WAL; saving is still atomic",
                       file_.string(), mode);
    std::string unused;
    if (!QueryText(db_, "PRAGMA synchronous=FULL", unused, code)) return fail("synchronous");
    std::string check;
    // The full check, not the quick one: a store is a few rows, and a quick check passes a file
    // whose rows are out of key order, where a write then reads back a different row.
    if (!QueryText(db_, "PRAGMA integrity_check", check, code)) return fail("check");
    if (check != "ok") {
        code = SQLITE_CORRUPT;
        error = "check: " + check;
        return false;
    }
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("schema");
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK)
        return fail("prepare");
    return true;
}

bool SettingsStore::loadValues(std::string& error, int& code) {
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db_, kSelectAll, -1, &stmt, nullptr);
    while (code == SQLITE_OK && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (!key) continue;
        Value v;
        switch (sqlite3_column_int(stmt, 1)) {
            case 0: v.kind = Kind::Int; v.i = sqlite3_column_int(stmt, 2); break;
            case 1: v.kind = Kind::Float; v.f = static_cast<float>(sqlite3_column_double(stmt, 2)); break;
            default: continue;  // a kind this version does not know: leave it alone
        }
        values_.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))), v);
        code = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (code == SQLITE_DONE) return true;
    code = sqlite3_extended_errcode(db_);
    error = std::string("read: ") + sqlite3_errmsg(db_);
    return false;
}

void SettingsStore::close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SettingsStore::moveAside(const char* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    for (int n = 1; fs::exists(aside, ec); ++n) {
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
    if (fs::exists(wal, ec)) fs::rename(wal, walAside, ec);
    fs::remove(shm, ec);
    LogWarning("SETTINGS: the store {} is {}; moved it to {} and starting on first-run settings",
               file_.string(), why, aside.string());
    if (int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    return true;
}

}  // namespace hh
