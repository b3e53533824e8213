#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/Services.h"

struct sqlite3;

namespace platform {

// One local persistent store in one SQLite file, table kv(key TEXT PRIMARY KEY, value TEXT).
// Values live in memory; flush() writes the ones set since the last write in a single committed
// transaction, so a key another process wrote meanwhile keeps its value.
// A file that is not a usable store (not a database, corrupt, another schema) is set aside under
// a new name and the store starts empty; so is a file that a write finds corrupt, after which the
// values in memory go to a fresh file. A file that cannot be reached just now (locked,
// unreadable folder) is left alone and hasRead() says so until it can be read. A file that can
// be read but not written (its log's files cannot be made: a full disk, a read-only folder) is
// read without writing: its values show, and changes wait in memory until a write succeeds, which
// merges them with the file's as any write does. A store without a
// file (a refused name, a folder that cannot be written) keeps its values in memory only and
// every flush fails.
class SqliteStore : public LocalStore {
  public:
    // How long a read or write of the app waits for another holder of the file's lock: less
    // than a frame, since the app's store is used on the UI thread. A write that meets a longer
    // lock fails, keeps its values, and is tried again by the app.
    static constexpr int kBusyTimeoutMs = 12;
    // How long a reader off the UI thread (the automation's look at the disk) waits.
    static constexpr int kWaitingBusyTimeoutMs = 2000;

    // `file` empty: memory only. `failWrites` is shared with the service that made the store.
    // `busyTimeoutMs`: how long a read or write waits for another holder of the file's lock.
    SqliteStore(std::string name, std::string file, Log* log,
                std::shared_ptr<const bool> failWrites, int busyTimeoutMs = kBusyTimeoutMs);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<std::string> get(const std::string& key) override;
    void set(const std::string& key, const std::string& json) override;
    void setMerged(const std::string& key, const Merge& merge) override;
    bool flush() override;
    bool hasRead() const override { return !_unread; }
    Stored readStored(const std::string& key) override;

    const std::string& name() const { return _name; }
    const std::string& file() const { return _file; }

    // Reads one value from a store file through a connection of its own, so the answer is what
    // is on disk. Nullopt when the file, the table or the key is missing or unreadable.
    static std::optional<std::string> readFromDisk(const std::string& file, const std::string& key);

    // What a failed read or write says about the file. Unusable: its contents cannot serve (it
    // is set aside); Transient: out of reach just now (it stays); Memory: out of memory, the
    // file's fault only when memory can otherwise be had.
    enum class Load { Ok, Unusable, Transient, Memory };
    // The meaning of a result code (primary or extended).
    static Load judge(int code);

  private:
    bool openDatabase();
    // `writable`: the connection may write, so a new file gets its table and the log is on.
    Load loadValues(std::string& reason, bool writable);
    bool readWithoutWriting();
    Load checkSchema(std::string& reason);
    Load failure(std::string& reason);
    bool writeAll(std::string& error, bool& corrupt);
    bool readInTransaction(const std::string& key, std::optional<std::string>& value);
    void setAside(const std::string& reason);
    void closeDatabase();
    void logLine(const std::string& text) const;

    std::string _name;
    std::string _file;
    Log* _log;
    std::shared_ptr<const bool> _failWrites;
    int _busyTimeoutMs;
    sqlite3* _db = nullptr;
    // The device and inode of the file the connection opened.
    std::optional<std::pair<unsigned long long, unsigned long long>> _identity;
    // The extended result code of the last failed open or read.
    int _failCode = 0;
    // A file that exists could not be read: its values are unknown, not absent.
    bool _unread = false;
    // What the full integrity check found in a file whose values could still be read; the first
    // write sets such a file aside.
    std::string _damage;
    std::map<std::string, std::string> _values;
    // Keys set since the last committed write: only these are written, and so a page turn
    // cannot put back an older list of bookmarks.
    std::set<std::string> _dirty;
    // Keys whose value is remade from the file's own at the write.
    std::map<std::string, Merge> _merges;
};

}  // namespace platform
