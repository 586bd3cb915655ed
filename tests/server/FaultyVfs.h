#pragma once

#include <cstddef>

// SQLite's default file system, wrapped so that a test can make the k-th write of a database or
// its log fail. Installed as the default, so every connection the process opens afterwards goes
// through it; it passes everything on until armed.
namespace faulty {

enum class Fault {
    IoError,   // the k-th write fails with an I/O error, later ones succeed
    DiskFull,  // the k-th write and every later one fail: the disk is full
    Kill,      // the process is killed (SIGKILL) instead of doing the k-th write
    // The disk is full when the log's shared memory has to grow, as when a folder's first
    // process opens the server; writes to the files go on.
    SharedMemoryFull,
};

void install();
// Counts the writes from now on, and fails the k-th (k from 1) as told; k = 0 only counts.
void arm(std::size_t k, Fault fault);
// Stops failing; returns the writes counted since arm.
std::size_t disarm();

}  // namespace faulty
