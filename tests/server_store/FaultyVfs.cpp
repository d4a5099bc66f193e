/*
 * Puts a thin layer between SQLite and its default VFS. Opening a file pairs SQLite's handle with
 * a real one stored right behind it, and the file methods forward to that real handle. Only reads
 * and the taking of shared-memory locks ask first whether to fail. The switch and the counter are
 * global, so a fault hits all files opened through this layer, whatever connection or thread they
 * belong to. The VFS has to be registered through faultyVfsName() before a store can be opened
 * with it.
 */
#include "tests/server_store/FaultyVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace store::test {

namespace {

// Atomic because a test may flip the switch while other threads are inside SQLite calls.
std::atomic<bool> g_fault{false};
std::atomic<int> g_injected{0};
// SQLite keeps the pointer it is given at registration, so this has to live as long as the
// program.
sqlite3_vfs g_vfs;
// Null until faultyVfsName() has run. The functions below rely on it, and SQLite can reach them
// only after the registration that follows its assignment.
sqlite3_vfs* g_real = nullptr;

// Our file: the methods below, then the real file's bytes right after it.
struct FaultyFile {
    // Must stay the first member: SQLite knows only this part, and the casts between the two types
    // depend on it.
    sqlite3_file base;
    // Points into the same block of memory, which SQLite allocates and frees.
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<FaultyFile*>(f)->real;
}

// Counts a call only when it is really made to fail, so the counter tells a test whether its fault
// was ever met.
bool failNow() {
    if (!g_fault.load()) return false;
    ++g_injected;
    return true;
}

int xClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (failNow()) return SQLITE_IOERR_READ;
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
// Writes go through even while the fault is on.
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // The same call takes and releases locks, told apart by the flags. Releasing has to keep
    // working, or locks held when the fault began would stay behind after it ends.
    if ((flags & SQLITE_SHM_LOCK) && failNow()) return SQLITE_IOERR_SHMLOCK;
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

// Version 2 methods: no memory-mapped reads, so every read goes through xRead.
const sqlite3_io_methods kMethods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<FaultyFile*>(file);
    // One FaultyFile further on, in the room that szOsFile reserves. With 8-byte pointers that is
    // 16 bytes from the start.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // The real xOpen may fail before it sets pMethods, and the code below reads that field;
    // zeroing makes it null in that case.
    std::memset(f->real, 0, static_cast<size_t>(g_real->szOsFile));
    // The real VFS is passed as its own first argument, since it may look up its private data
    // there.
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set.
    f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return g_real->xSleep(g_real, us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError(g_real, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

const char* faultyVfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        // Fields not set below stay null, among them the xDl functions for loading extensions.
        std::memset(&g_vfs, 0, sizeof g_vfs);
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per file, so it has to cover our part and the real
        // file's together.
        g_vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "mj-faulty";
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps it from becoming the default, so stores opened without this name are not
        // touched by faults.
        sqlite3_vfs_register(&g_vfs, 0);
    });
    return g_vfs.zName;
}

void setIoFault(bool on) {
    // Cleared before the switch goes on, so that no early failure is lost. Switching off keeps the
    // count, which can then still be read.
    if (on) g_injected = 0;
    g_fault = on;
}

int faultsInjected() {
    return g_injected.load();
}

}  // namespace store::test
