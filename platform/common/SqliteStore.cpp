#include "platform/common/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

const char* const kTableSql = "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT)";
// Two copies of the app starting at once on a new file both find it without the table; the one
// that creates it second must not take the other's table for another schema. SQLite keeps this
// as kTableSql in the schema.
const char* const kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT)";

// Every primary result code that can end a read or write, and what it says about the file. A
// code not listed (including one a later SQLite adds) counts as out of reach, so an unknown
// failure never moves a good file aside.
struct CodeMeaning {
    int code;
    SqliteStore::Load load;
};
constexpr CodeMeaning kMeanings[] = {
    {SQLITE_ERROR,
     SqliteStore::Load::Unusable},  // our own statements on our own table: another schema
    {SQLITE_INTERNAL, SqliteStore::Load::Transient},
    {SQLITE_PERM, SqliteStore::Load::Transient},
    {SQLITE_ABORT, SqliteStore::Load::Transient},
    {SQLITE_BUSY, SqliteStore::Load::Transient},
    {SQLITE_LOCKED, SqliteStore::Load::Transient},
    {SQLITE_NOMEM, SqliteStore::Load::Memory},
    {SQLITE_READONLY, SqliteStore::Load::Transient},
    {SQLITE_INTERRUPT, SqliteStore::Load::Transient},
    {SQLITE_IOERR, SqliteStore::Load::Transient},
    {SQLITE_CORRUPT, SqliteStore::Load::Unusable},
    {SQLITE_NOTFOUND, SqliteStore::Load::Transient},
    {SQLITE_FULL, SqliteStore::Load::Transient},
    {SQLITE_CANTOPEN, SqliteStore::Load::Transient},
    {SQLITE_PROTOCOL, SqliteStore::Load::Transient},
    {SQLITE_EMPTY, SqliteStore::Load::Transient},
    // The file's schema, as SQLite reads it, no longer fits the statements prepared on it: a
    // schema that changes under us is someone else's.
    {SQLITE_SCHEMA, SqliteStore::Load::Unusable},
    // A record or a schema entry claiming a string or blob above SQLite's limit: no read of the
    // file ever gets past it.
    {SQLITE_TOOBIG, SqliteStore::Load::Unusable},
    {SQLITE_CONSTRAINT, SqliteStore::Load::Unusable},  // our upsert refused: not our table
    {SQLITE_MISMATCH, SqliteStore::Load::Unusable},
    {SQLITE_MISUSE, SqliteStore::Load::Transient},
    {SQLITE_NOLFS, SqliteStore::Load::Transient},
    {SQLITE_AUTH, SqliteStore::Load::Transient},
    {SQLITE_FORMAT, SqliteStore::Load::Unusable},
    {SQLITE_RANGE, SqliteStore::Load::Unusable},  // a column index past the file's record
    {SQLITE_NOTADB, SqliteStore::Load::Unusable},
    {SQLITE_NOTICE, SqliteStore::Load::Transient},
    {SQLITE_WARNING, SqliteStore::Load::Transient},
};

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

// Whether SQLite can have memory just now: a database in memory takes a table and a row of 64 KB.
bool memoryAvailable() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(65536));", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A file name as an SQLite URI with `query`: every byte but the unreserved ones and the slashes
// escaped, so that a '?', '#' or '%' in a folder's name stays part of the path.
std::string fileUri(const std::string& file, const char* query) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Failures that say the file's companions (-wal, -shm) or the file itself cannot be opened or
// written, as on a full disk or in a read-only folder; not a lock another program holds, whose
// holder may be changing the file as it is read.
bool unreachable(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
           primary == SQLITE_FULL || primary == SQLITE_PERM;
}

// The device and inode of the file at `path`; nullopt when there is none.
std::optional<std::pair<unsigned long long, unsigned long long>> identityOf(
    const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(info.st_dev),
                          static_cast<unsigned long long>(info.st_ino));
}

// Why the name `path` stands for something other than a regular file or nothing at all (a
// folder, a FIFO, a device, a dangling or looping link); empty when it is a file or free.
std::string notAFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    if (::stat(path.c_str(), &info) != 0) return "a link that leads to no file";
    return S_ISREG(info.st_mode) ? std::string() : "not a regular file";
}

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // A column of the current row as text; empty for NULL.
    std::string text(int col) const {
        const unsigned char* p = sqlite3_column_text(stmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    }
};

// The write version in the open database's header (its byte 18); 0 where it cannot be read.
// Read through SQLite's own handle of the file: SQLite's locks belong to the process, and
// closing any other descriptor of the file would drop them all. Another program would then
// take itself for the file's last user when it closed, and delete the write-ahead log that
// this connection goes on writing to, so that every later save was lost at a kill.
int writeVersion(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return 0;
    unsigned char header[19] = {};
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return 0;
    return header[18];
}

}  // namespace

SqliteStore::SqliteStore(std::string name, std::string file, Log* log,
                         std::shared_ptr<const bool> failWrites, int busyTimeoutMs)
    : _name(std::move(name)),
      _file(std::move(file)),
      _log(log),
      _failWrites(std::move(failWrites)),
      _busyTimeoutMs(busyTimeoutMs) {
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
    if (std::string why = notAFile(_file); !why.empty()) {
        // SQLite would wait forever on a FIFO, read a device as an endless file and create the
        // target of a dangling link; none of them is a store, and none is ours to move aside.
        logLine("cannot open " + _file + ": " + why);
        _unread = true;
        return false;
    }
    bool existed = fs::exists(_file, ec);
    std::string reason;
    Load result = Load::Transient;
    int rc =
        sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        _failCode = _db ? sqlite3_extended_errcode(_db) : rc;
    } else {
        result = loadValues(reason, true);
        if (result == Load::Ok) {
            _unread = false;
            _identity = identityOf(_file);
            return true;
        }
    }
    closeDatabase();
    if (!existed || result == Load::Transient) {
        // A folder that cannot be written, a locked or unreachable file: nothing says the file
        // is bad, so it stays where it is and the store keeps its values in memory until it
        // can be written. What it holds is still shown when it can be read without writing.
        logLine("cannot open " + _file + ": " + reason);
        if (existed) _unread = !(unreachable(_failCode) && readWithoutWriting());
        return false;
    }
    setAside(reason);
    rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && loadValues(reason, true) == Load::Ok) {
        _unread = false;
        _identity = identityOf(_file);
        return true;
    }
    logLine("cannot create " + _file + ": " + reason);
    closeDatabase();
    return false;
}

// Reads the file through a connection that writes nothing, not even the write-ahead log's index
// (-shm) or the log (-wal): first as a reader that still takes part in locking, then, where the
// log's files cannot be opened at all, as an immutable file. The connection is closed again, so
// the next write tries the file for writing afresh.
bool SqliteStore::readWithoutWriting() {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        std::string reason;
        int rc = sqlite3_open_v2(fileUri(_file, query).c_str(), &_db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Load load = rc == SQLITE_OK ? loadValues(reason, false) : Load::Transient;
        closeDatabase();
        if (load == Load::Ok) {
            logLine("read " + _file + " without writing (" + query +
                    "); changes are kept until it can be written");
            return true;
        }
    }
    return false;
}

SqliteStore::Load SqliteStore::judge(int code) {
    for (const CodeMeaning& meaning : kMeanings)
        if (meaning.code == (code & 0xff)) return meaning.load;
    return Load::Transient;
}

// Whether a failure says the file is not a store we can use (rather than that it could not be
// reached just now).
SqliteStore::Load SqliteStore::failure(std::string& reason) {
    reason = sqlite3_errmsg(_db);
    _failCode = sqlite3_extended_errcode(_db);
    Load load = judge(_failCode);
    // A damaged record can claim a size of gigabytes, and SQLite then runs out of memory on every
    // read of the file. While memory can be had otherwise, the file is to blame.
    if (load == Load::Memory) return memoryAvailable() ? Load::Unusable : Load::Transient;
    return load;
}

// Reads every row into memory. The file is only read until it has proved to be a store of ours,
// so a file set aside is the file as it was.
SqliteStore::Load SqliteStore::loadValues(std::string& reason, bool writable) {
    sqlite3_busy_timeout(_db, _busyTimeoutMs);
    _damage.clear();
    {
        Statement check(_db, "PRAGMA quick_check");
        if (!check.stmt || sqlite3_step(check.stmt) != SQLITE_ROW) return failure(reason);
        const unsigned char* verdict = sqlite3_column_text(check.stmt, 0);
        std::string result = verdict ? reinterpret_cast<const char*>(verdict) : "";
        if (result != "ok") {
            reason = "integrity check: " + result;
            return Load::Unusable;
        }
    }
    Load schema = checkSchema(reason);
    if (schema != Load::Ok) return schema;
    // The quick check reads every page, but not whether the key index matches the table. Where
    // they disagree the values still read from the table, yet a write goes through the index to
    // a row of another key, and the value saved would never be read again. The values are kept
    // and the first write moves the file aside, as when a write finds the damage itself.
    {
        Statement check(_db, "PRAGMA integrity_check(1)");
        if (!check.stmt || sqlite3_step(check.stmt) != SQLITE_ROW) return failure(reason);
        std::string result = check.text(0);
        if (result != "ok") _damage = "integrity check: " + result;
    }
    // A header whose write version is above 2 is a format this SQLite may read but never
    // write: every save would fail, start after start. The values read are kept, and the first
    // write sets the file aside, as for an index that disagrees with its table.
    if (_damage.empty()) {
        int version = writeVersion(_db);
        if (version > 2)
            _damage = "written in a newer format (write version " + std::to_string(version) + ")";
    }
    bool hasTable;
    {
        Statement table(_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'");
        if (!table.stmt) return failure(reason);
        int rc = sqlite3_step(table.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(reason);
        hasTable = rc == SQLITE_ROW;
    }
    std::map<std::string, std::string> values;
    if (hasTable) {
        Statement select(_db, "SELECT key, value FROM kv");
        if (!select.stmt) return failure(reason);
        int rc;
        while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW)
            values[select.text(0)] = select.text(1);
        if (rc != SQLITE_DONE) return failure(reason);
    }
    // Durability when flush() returns: in WAL mode a commit is one append to the log, and
    // synchronous=FULL makes SQLite fsync that log before the commit returns, so a commit that
    // returned survives a killed process or a power cut; an interrupted one is rolled back on the
    // next open. WAL needs one fsync per commit where the rollback journal needs several (journal,
    // database, folder), which keeps a save cheap enough to do on every bookmark change.
    // A damaged file is not written at all: it goes aside as it is.
    // The table is made before the switch to the log: a new file that went straight to WAL
    // would stay empty on disk, its first pages only in the log, until the last connection
    // closed, and a second copy of the app opening it meanwhile would read an empty file in the
    // old journal mode and find it locked for as long as the first copy ran.
    if (writable && _damage.empty() && !hasTable &&
        sqlite3_exec(_db, kCreateTableSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(reason);
    if (writable && _damage.empty() &&
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return failure(reason);
    // Values set before the file could be read win over what the file held.
    for (auto& [k, v] : _values) values[k] = v;
    _values = std::move(values);
    return Load::Ok;
}

// A store of ours holds nothing but its one table (and that table's key index); an empty
// database is a store not yet written. Any other database belongs to someone else and is not
// touched: neither our table nor the write-ahead log is added to it.
SqliteStore::Load SqliteStore::checkSchema(std::string& reason) {
    Statement entries(_db, "SELECT type, name, sql FROM sqlite_master");
    if (!entries.stmt) return failure(reason);
    int rc;
    while ((rc = sqlite3_step(entries.stmt)) == SQLITE_ROW) {
        std::string type = entries.text(0), name = entries.text(1), sql = entries.text(2);
        bool ours = (type == "table" && name == "kv" && sql == kTableSql) ||
                    (type == "index" && name == "sqlite_autoindex_kv_1" && sql.empty());
        if (!ours) {
            reason = "another schema (" + type + " " + name + ")";
            return Load::Unusable;
        }
    }
    if (rc != SQLITE_DONE) return failure(reason);
    return Load::Ok;
}

// Keeps an unreadable file (and its write-ahead log) under a new name instead of overwriting it.
void SqliteStore::setAside(const std::string& reason) {
    closeDatabase();
    _damage.clear();
    // The fresh file that follows holds only what is written to it.
    for (const auto& entry : _values) _dirty.insert(entry.first);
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

void SqliteStore::set(const std::string& key, const std::string& json) {
    _values[key] = json;
    _dirty.insert(key);
    _merges.erase(key);
}

void SqliteStore::setMerged(const std::string& key, const Merge& merge) {
    // Until the write, the value in memory is the merge with what this store last knew.
    _values[key] = merge(get(key));
    _dirty.insert(key);
    _merges[key] = merge;
}

bool SqliteStore::flush() {
    if (_failWrites && *_failWrites) {
        logLine("write refused");
        return false;
    }
    if (_file.empty()) return false;
    if (_db && identityOf(_file) != _identity) {
        // The file (or its whole folder) was deleted or replaced under the open connection,
        // whose writes would go to a file nobody reads again. A file made anew holds only what
        // is written to it, so every value goes there; a replacement is merged with as usual.
        std::error_code ec;
        const bool gone = !fs::exists(_file, ec);
        logLine(std::string("the file ") + _file + (gone ? " is gone" : " was replaced") +
                "; opened again");
        closeDatabase();
        if (gone)
            for (const auto& entry : _values) _dirty.insert(entry.first);
    }
    if (!_db && !openDatabase()) return false;
    std::string error;
    bool corrupt = !_damage.empty();
    if (!corrupt && writeAll(error, corrupt)) return true;
    if (corrupt) {
        // A file that passed the check at start can still be found damaged by a write; kept as
        // it is, it would refuse every write from now on. It goes aside like any file that is
        // not a usable store, and the values in memory start a fresh file.
        setAside(_damage.empty() ? "write: " + error : _damage);
        if (openDatabase() && writeAll(error, corrupt)) return true;
    }
    logLine("write failed: " + error);
    return false;
}

// Writes every value in one transaction; on failure rolls back, fills `error` and says whether
// the failure was the file's damage.
bool SqliteStore::writeAll(std::string& error, bool& corrupt) {
    corrupt = false;
    if (!exec(_db, "BEGIN IMMEDIATE", error)) {
        corrupt = judge(sqlite3_extended_errcode(_db)) == Load::Unusable;
        return false;
    }
    bool ok;
    std::map<std::string, std::string> merged;
    {
        // An upsert changes a stored row in place, through the key's index, so a file whose
        // index and table disagree is found out here instead of gaining a second row.
        Statement insert(_db,
                         "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        ok = insert.stmt != nullptr;
        for (auto it = _dirty.begin(); ok && it != _dirty.end(); ++it) {
            auto merge = _merges.find(*it);
            std::string value = _values[*it];
            if (merge != _merges.end()) {
                // Read under the write lock taken by BEGIN IMMEDIATE: no other writer can come
                // between this read and the commit.
                std::optional<std::string> stored;
                ok = readInTransaction(*it, stored);
                if (ok) value = merge->second(stored);
            }
            if (ok) {
                sqlite3_bind_text(insert.stmt, 1, it->c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert.stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
                ok = sqlite3_step(insert.stmt) == SQLITE_DONE;
                sqlite3_reset(insert.stmt);
            }
            if (ok) merged[*it] = std::move(value);
        }
        if (!ok) error = sqlite3_errmsg(_db);
    }
    if (ok) ok = exec(_db, "COMMIT", error);
    if (ok) {
        for (auto& [key, value] : merged) _values[key] = std::move(value);
        _dirty.clear();
        _merges.clear();
    }
    if (!ok) {
        // Judged before the rollback, whose own result would replace the error code.
        corrupt = judge(sqlite3_extended_errcode(_db)) == Load::Unusable;
        std::string ignored;
        if (!sqlite3_get_autocommit(_db)) exec(_db, "ROLLBACK", ignored);
    }
    return ok;
}

bool SqliteStore::readInTransaction(const std::string& key, std::optional<std::string>& value) {
    Statement select(_db, "SELECT value FROM kv WHERE key = ?1");
    if (!select.stmt) return false;
    sqlite3_bind_text(select.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(select.stmt);
    if (rc == SQLITE_ROW) value = select.text(0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

LocalStore::Stored SqliteStore::readStored(const std::string& key) {
    if (_file.empty()) return {true, get(key)};
    if (!_db && !openDatabase()) return {!_unread, get(key)};
    Statement select(_db, "SELECT value FROM kv WHERE key = ?1");
    if (!select.stmt) return {false, std::nullopt};
    sqlite3_bind_text(select.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(select.stmt);
    if (rc == SQLITE_DONE) return {true, std::nullopt};
    if (rc != SQLITE_ROW) return {false, std::nullopt};
    const unsigned char* p = sqlite3_column_text(select.stmt, 0);
    return {true, p ? std::optional<std::string>(reinterpret_cast<const char*>(p)) : std::nullopt};
}

std::optional<std::string> SqliteStore::readFromDisk(const std::string& file,
                                                     const std::string& key) {
    std::error_code ec;
    if (!fs::exists(file, ec) || !notAFile(file).empty()) return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kWaitingBusyTimeoutMs);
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
