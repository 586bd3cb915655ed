/*
 * Wraps SQLite's default VFS so that a test can make chosen writes fail. install copies the
 * default VFS and points its xOpen at a wrapper. The wrapper opens the real file inside a larger
 * buffer and returns a file whose methods forward to it. arm and disarm set the single shared
 * State. xWrite, xTruncate and xSync consult that state through nextWrite, and xShmMap reads it
 * directly. Only the main database and its WAL are counted; every other file passes straight
 * through.
 */
#include "FaultyVfs.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace faulty {
namespace {

// Set by install. wrapper and methods must outlive every connection that uses them.
sqlite3_vfs* real = nullptr;
sqlite3_vfs wrapper;
sqlite3_io_methods methods;

// Shared by every file. arm replaces the whole state, so the count restarts at zero.
struct State {
    bool armed = false;
    std::size_t count = 0;
    std::size_t failAt = 0;
    Fault fault = Fault::IoError;
} state;

// Our file: the real one follows it in the same allocation.
struct File {
    sqlite3_file base;
    bool counted;  // the database or its log, not a temporary file
    // The real file lies directly after this struct, which is why install enlarges szOsFile by
    // sizeof(File).
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

// SQLITE_OK to go on with the write, else the error to return.
int nextWrite(File* f) {
    if (!state.armed || !f->counted) return SQLITE_OK;
    ++state.count;
    if (state.failAt == 0 || state.count < state.failAt) return SQLITE_OK;
    switch (state.fault) {
        // The return is only a formality, since SIGKILL ends the process.
        case Fault::Kill: std::raise(SIGKILL); return SQLITE_IOERR_WRITE;
        case Fault::DiskFull: return SQLITE_FULL;
        case Fault::IoError: return state.count == state.failAt ? SQLITE_IOERR_WRITE : SQLITE_OK;
        case Fault::SharedMemoryFull: break;
    }
    return SQLITE_OK;
}

int xClose(sqlite3_file* f) {
    return of(f)->real()->pMethods->xClose(of(f)->real());
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return of(f)->real()->pMethods->xRead(of(f)->real(), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (const int rc = nextWrite(of(f))) return rc;
    return of(f)->real()->pMethods->xWrite(of(f)->real(), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = nextWrite(of(f))) return rc;
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags) {
    // A sync chosen to fail reports SQLITE_IOERR_FSYNC instead of a write error.
    if (const int rc = nextWrite(of(f))) return rc == SQLITE_IOERR_WRITE ? SQLITE_IOERR_FSYNC : rc;
    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}
int xLock(sqlite3_file* f, int lock) {
    return of(f)->real()->pMethods->xLock(of(f)->real(), lock);
}
int xUnlock(sqlite3_file* f, int lock) {
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // Only growth of the shared memory fails; mapping regions that already exist still works.
    if (extend && state.armed && state.fault == Fault::SharedMemoryFull) return SQLITE_IOERR_SHMSIZE;
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return of(f)->real()->pMethods->xFetch(of(f)->real(), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return of(f)->real()->pMethods->xUnfetch(of(f)->real(), at, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    const int rc = real->xOpen(real, name, file->real(), flags, outFlags);
    // The real file's methods are set even when opening fails, and must then be closed alone.
    file->base.pMethods = file->real()->pMethods ? &methods : nullptr;
    // Any other file, such as a temporary one, is never counted.
    file->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0;
    return rc;
}

}  // namespace

void install() {
    // A second call does nothing, so the wrapper is registered only once.
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    wrapper = *real;
    wrapper.zName = "bovanel-faulty";
    wrapper.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    wrapper.xOpen = xOpen;
    // Version 3 of the method table, which includes the shared-memory and fetch entries.
    methods = sqlite3_io_methods{3,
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
                                 xFetch,
                                 xUnfetch};
    // The 1 makes the wrapper the default, so later connections that name no VFS go through it.
    sqlite3_vfs_register(&wrapper, 1);
}

void arm(std::size_t k, Fault fault) {
    state = {true, 0, k, fault};
}

std::size_t disarm() {
    state.armed = false;
    // Once armed is false, nextWrite stops counting, so the returned count stays fixed.
    return state.count;
}

}  // namespace faulty
