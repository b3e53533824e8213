#include "platform/common/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Runs statements that return no rows we need; fills `error` on failure.
bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

}  // namespace

SqliteStore::SqliteStore(std::string name, std::string file, Log* log,
                         std::shared_ptr<const bool> failWrites)
    : _name(std::move(name)), _file(std::move(file)), _log(log), _failWrites(std::move(failWrites)) {
    if (!_file.empty()) openDatabase();
}

SqliteStore::~SqliteStore() { closeDatabase(); }

void SqliteStore::logLine(const std::string& text) const {
    if (_log) _log->line("store " + _name + ": " + text);
}

void SqliteStore::closeDatabase() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

bool SqliteStore::openDatabase() {
    std::error_code ec;
    fs::create_directories(fs::path(_file).parent_path(), ec);
    bool existed = fs::exists(_file, ec);
    std::string reason;
    int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        closeDatabase();
        if (!existed) {
            // Nothing to set aside: the folder itself is unusable. Memory only until a flush
            // manages to open the file.
            logLine("cannot open " + _file + ": " + reason);
            return false;
        }
    } else if (loadValues(reason)) {
        return true;
    }
    if (!existed) {
        logLine("cannot create " + _file + ": " + reason);
        closeDatabase();
        return false;
    }
    setAside(reason);
    rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && loadValues(reason)) return true;
    logLine("cannot create " + _file + ": " + reason);
    closeDatabase();
    return false;
}

// Reads every row into memory. Any failure here means the file is not a usable store.
bool SqliteStore::loadValues(std::string& reason) {
    sqlite3_busy_timeout(_db, 2000);
    // Durability when flush() returns: in WAL mode a commit is one append to the log, and
    // synchronous=FULL makes SQLite fsync that log before the commit returns, so a commit that
    // returned survives a killed process or a power cut; an interrupted one is rolled back on the
    // next open. WAL needs one fsync per commit where the rollback journal needs several (journal,
    // database, folder), which keeps a save cheap enough to do on every bookmark change.
    if (!exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", reason)) return false;
    {
        Statement check(_db, "PRAGMA quick_check");
        if (!check.stmt || sqlite3_step(check.stmt) != SQLITE_ROW) {
            reason = sqlite3_errmsg(_db);
            return false;
        }
        const unsigned char* verdict = sqlite3_column_text(check.stmt, 0);
        std::string result = verdict ? reinterpret_cast<const char*>(verdict) : "";
        if (result != "ok") {
            reason = "integrity check: " + result;
            return false;
        }
    }
    if (!exec(_db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT)", reason))
        return false;
    Statement select(_db, "SELECT key, value FROM kv");
    if (!select.stmt) {
        reason = sqlite3_errmsg(_db);
        return false;
    }
    std::map<std::string, std::string> values;
    int rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* p = sqlite3_column_text(select.stmt, col);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        values[text(0)] = text(1);
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(_db);
        return false;
    }
    // Values set before the file could be read win over what the file held.
    for (auto& [k, v] : _values) values[k] = v;
    _values = std::move(values);
    return true;
}

// Keeps an unreadable file (and its write-ahead log) under a new name instead of overwriting it.
void SqliteStore::setAside(const std::string& reason) {
    closeDatabase();
    std::string base = _file + ".corrupt-" + timestamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(_file, target, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        if (fs::exists(_file + suffix, ec)) fs::rename(_file + suffix, target + suffix, ec);
    }
    logLine("unreadable file " + _file + " (" + reason + ") set aside as " + target);
}

std::optional<std::string> SqliteStore::get(const std::string& key) {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

void SqliteStore::set(const std::string& key, const std::string& json) { _values[key] = json; }

bool SqliteStore::flush() {
    if (_failWrites && *_failWrites) {
        logLine("write refused");
        return false;
    }
    if (_file.empty()) return false;
    if (!_db && !openDatabase()) return false;
    std::string error;
    if (!exec(_db, "BEGIN IMMEDIATE", error)) {
        logLine("write failed: " + error);
        return false;
    }
    Statement insert(_db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)");
    bool ok = insert.stmt != nullptr;
    for (auto it = _values.begin(); ok && it != _values.end(); ++it) {
        sqlite3_bind_text(insert.stmt, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.stmt, 2, it->second.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert.stmt) == SQLITE_DONE;
        sqlite3_reset(insert.stmt);
    }
    if (ok) ok = exec(_db, "COMMIT", error);
    else error = sqlite3_errmsg(_db);
    if (!ok) {
        std::string ignored;
        exec(_db, "ROLLBACK", ignored);
        logLine("write failed: " + error);
    }
    return ok;
}

std::optional<std::string> SqliteStore::readFromDisk(const std::string& file, const std::string& key) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        Statement select(db, "SELECT value FROM kv WHERE key = ?1");
        if (select.stmt) {
            sqlite3_bind_text(select.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(select.stmt) == SQLITE_ROW) {
                const unsigned char* p = sqlite3_column_text(select.stmt, 0);
                if (p) value = reinterpret_cast<const char*>(p);
            }
        }
    }
    sqlite3_close_v2(db);
    return value;
}

}  // namespace platform
