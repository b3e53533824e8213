#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"

// The store under a power cut. A file system of our own (a SQLite VFS over the default one)
// remembers what every write since the file's last sync replaced. At a chosen write the power
// goes: that write and everything after it fail, and once the store has let go of its files the
// cut is applied to them: every write not yet synced is undone, or, in the second mode, every
// such write stays but the last one is torn (its second half keeps the old bytes). Reopened, the
// store must hold the list of the last save that returned or the one that was under way.

namespace fs = std::filesystem;

namespace {

enum class Cut { DropUnsynced, TearLastWrite };

// What one write (or truncation) since the last sync replaced.
struct Undo {
    std::string path;
    sqlite3_int64 offset = 0;
    std::string old;            // the bytes that were there (up to the old size)
    sqlite3_int64 oldSize = 0;  // the file's size before
    sqlite3_int64 length = 0;   // how many bytes the write put there
};

struct PowerState {
    long crashAt = -1;  // the write (from 1) at which the power goes; -1: never
    long writes = 0;
    bool off = false;
    std::vector<Undo> pending;  // in the order written
};

PowerState g_power;
sqlite3_vfs* g_real = nullptr;

struct CutFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;  // null for SQLite's nameless temporary files
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }

int cutClose(sqlite3_file* f) {
    auto* c = reinterpret_cast<CutFile*>(f);
    int rc = c->real->pMethods ? c->real->pMethods->xClose(c->real) : SQLITE_OK;
    delete c->path;
    return rc;
}
int cutRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, amt, off);
}
int cutWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    auto* c = reinterpret_cast<CutFile*>(f);
    if (g_power.off) return SQLITE_IOERR_WRITE;
    if (++g_power.writes == g_power.crashAt) {
        g_power.off = true;
        return SQLITE_IOERR_WRITE;
    }
    if (c->path) {
        Undo u{*c->path, off, {}, 0, amt};
        c->real->pMethods->xFileSize(c->real, &u.oldSize);
        sqlite3_int64 keep =
            std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amt, u.oldSize - off));
        u.old.resize(static_cast<size_t>(keep));
        if (keep > 0) c->real->pMethods->xRead(c->real, u.old.data(), static_cast<int>(keep), off);
        g_power.pending.push_back(std::move(u));
    }
    return c->real->pMethods->xWrite(c->real, buf, amt, off);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 size) {
    auto* c = reinterpret_cast<CutFile*>(f);
    if (g_power.off) return SQLITE_IOERR_TRUNCATE;
    if (c->path) {
        Undo u{*c->path, size, {}, 0, 0};
        c->real->pMethods->xFileSize(c->real, &u.oldSize);
        if (u.oldSize > size) {
            u.old.resize(static_cast<size_t>(u.oldSize - size));
            c->real->pMethods->xRead(c->real, u.old.data(), static_cast<int>(u.old.size()), size);
        }
        g_power.pending.push_back(std::move(u));
    }
    return c->real->pMethods->xTruncate(c->real, size);
}
int cutSync(sqlite3_file* f, int flags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    if (g_power.off) return SQLITE_IOERR_FSYNC;
    int rc = c->real->pMethods->xSync(c->real, flags);
    if (rc == SQLITE_OK && c->path) {
        auto& p = g_power.pending;
        p.erase(
            std::remove_if(p.begin(), p.end(), [&](const Undo& u) { return u.path == *c->path; }),
            p.end());
    }
    return rc;
}
int cutFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int cutLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int cutUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int cutCheckReserved(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int cutFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int cutSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int cutDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int cutShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int cutShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void cutShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int cutShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

const sqlite3_io_methods kCutMethods = {
    2,  // with shared memory, without memory-mapped reads (every write goes through xWrite)
    cutClose,
    cutRead,
    cutWrite,
    cutTruncate,
    cutSync,
    cutFileSize,
    cutLock,
    cutUnlock,
    cutCheckReserved,
    cutFileControl,
    cutSectorSize,
    cutDeviceCharacteristics,
    cutShmMap,
    cutShmLock,
    cutShmBarrier,
    cutShmUnmap,
    nullptr,
    nullptr,
};

int cutOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    c->real = reinterpret_cast<sqlite3_file*>(c + 1);
    c->path = nullptr;
    f->pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, c->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name) c->path = new std::string(name);
    f->pMethods = &kCutMethods;
    return SQLITE_OK;
}
int cutDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (g_power.off) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}
int cutAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int cutFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
int cutRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int cutSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int cutCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int cutLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }

sqlite3_vfs g_cutVfs;

// Installs the cutting file system as the default for the store, and takes it away again.
struct CutVfs {
    CutVfs() {
        g_real = sqlite3_vfs_find(nullptr);
        g_cutVfs = sqlite3_vfs{};
        g_cutVfs.iVersion = 1;
        g_cutVfs.szOsFile = static_cast<int>(sizeof(CutFile)) + g_real->szOsFile;
        g_cutVfs.mxPathname = g_real->mxPathname;
        g_cutVfs.zName = "lectern-power-cut";
        g_cutVfs.xOpen = cutOpen;
        g_cutVfs.xDelete = cutDelete;
        g_cutVfs.xAccess = cutAccess;
        g_cutVfs.xFullPathname = cutFullPathname;
        g_cutVfs.xRandomness = cutRandomness;
        g_cutVfs.xSleep = cutSleep;
        g_cutVfs.xCurrentTime = cutCurrentTime;
        g_cutVfs.xGetLastError = cutLastError;
        sqlite3_vfs_register(&g_cutVfs, 1);
    }
    ~CutVfs() {
        sqlite3_vfs_unregister(&g_cutVfs);
        sqlite3_vfs_register(g_real, 1);
    }
};

// Puts the files as a power cut leaves them, with plain file calls (the store is closed).
void applyCut(Cut cut) {
    auto& pending = g_power.pending;
    // Puts back the old bytes of [offset + from, offset + length): where the file had none, the
    // undone write dropped entirely takes the file back to its old size, and a torn one leaves
    // zeros.
    auto restore = [](const Undo& u, sqlite3_int64 from) {
        int fd = ::open(u.path.c_str(), O_WRONLY);
        if (fd < 0) return;
        auto old = static_cast<sqlite3_int64>(u.old.size());
        if (from < old) {
            EXPECT_EQ(::pwrite(fd, u.old.data() + from, old - from, u.offset + from), old - from);
        }
        if (from == 0) {
            struct stat st {};
            ::fstat(fd, &st);
            if (st.st_size > u.oldSize) {
                EXPECT_EQ(::ftruncate(fd, u.oldSize), 0);
            }
        } else if (u.length > std::max(from, old)) {
            std::string zeros(u.length - std::max(from, old), '\0');
            ::pwrite(fd, zeros.data(), zeros.size(), u.offset + std::max(from, old));
        }
        ::close(fd);
    };
    if (cut == Cut::DropUnsynced) {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) restore(*it, 0);
    } else if (!pending.empty() && pending.back().length > 0) {
        const Undo& last = pending.back();
        restore(last, last.length / 2);
    }
    pending.clear();
}

std::string flagsAfter(int step) {
    std::vector<bool> flags(76, false);
    for (int s = 1; s <= step; ++s) flags[(s * 7) % 75 + 1] = !flags[(s * 7) % 75 + 1];
    std::string text = "[";
    for (size_t i = 0; i < flags.size(); ++i)
        text += std::string(i ? "," : "") + (flags[i] ? "true" : "false");
    return text + "]";
}

struct Lines : platform::Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

constexpr int kSaves = 12;

// Runs the saves with the power going at write `crashAt` (never, for -1). Returns the number of
// writes made and fills the save whose flush last returned true (-1 for none) and the one under
// way when the power went.
long runSaves(const fs::path& dir, long crashAt, int& lastDone, int& inFlight) {
    g_power = PowerState{};
    g_power.crashAt = crashAt;
    lastDone = -1;
    inFlight = -1;
    {
        platform::SqliteStoreService service(dir.string(), nullptr);
        auto store = service.open("tarsilo_ar_en");
        for (int step = 0; step <= kSaves && !g_power.off; ++step) {
            store->set("arrBookMe", flagsAfter(step));
            inFlight = step;
            if (store->flush()) lastDone = step;
        }
        if (!g_power.off) inFlight = -1;
    }
    return g_power.writes;
}

}  // namespace

TEST(StorePowerLoss, EveryCrashPointLeavesTheListBeforeOrAfterTheSave) {
    fs::path root = fs::temp_directory_path() / ("lectern-power-" + std::to_string(::getpid()));
    fs::remove_all(root);
    long writes;
    {
        CutVfs vfs;
        int lastDone, inFlight;
        fs::create_directories(root / "dry");
        writes = runSaves(root / "dry", -1, lastDone, inFlight);
        ASSERT_EQ(lastDone, kSaves);
    }
    ASSERT_GT(writes, kSaves);
    int tried = 0;
    for (Cut cut : {Cut::DropUnsynced, Cut::TearLastWrite}) {
        for (long at = 1; at <= writes; ++at) {
            SCOPED_TRACE(std::string(cut == Cut::DropUnsynced ? "unsynced writes dropped"
                                                              : "last write torn") +
                         " at write " + std::to_string(at));
            fs::path dir = root / std::to_string(tried);
            fs::create_directories(dir);
            int lastDone, inFlight;
            {
                CutVfs vfs;
                runSaves(dir, at, lastDone, inFlight);
                applyCut(cut);
            }
            ++tried;
            Lines log;
            platform::SqliteStoreService service(dir.string(), &log);
            std::optional<std::string> back = service.open("tarsilo_ar_en")->get("arrBookMe");
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
            std::optional<std::string> before, after;
            if (lastDone >= 0) before = flagsAfter(lastDone);
            if (inFlight >= 0) after = flagsAfter(inFlight);
            EXPECT_TRUE(back == before || back == after)
                << "read back " << back.value_or("nothing") << "; last save done " << lastDone
                << ", in flight " << inFlight;
            fs::remove_all(dir);
        }
    }
    std::cout << "power loss: " << tried << " crash points tried over " << writes << " writes of "
              << kSaves + 1 << " saves\n";
    RecordProperty("crashPoints", tried);
    fs::remove_all(root);
}
