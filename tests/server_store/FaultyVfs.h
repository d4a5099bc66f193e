#pragma once
// A SQLite VFS over the default one that makes a store fail on demand, the way a failing disk
// does: while the fault is on, every lock on the shared-memory index and every read of a file
// opened through it fails with an I/O error. Open a store with OpenOptions::vfs =
// faultyVfsName() to use it.

namespace store::test {

// Registers the VFS on first use; the name to give OpenOptions::vfs.
const char* faultyVfsName();
void setIoFault(bool on);
// How many calls failed since the fault was last turned on.
int faultsInjected();

// Turns the fault on for its lifetime.
class IoFault {
  public:
    IoFault() { setIoFault(true); }
    ~IoFault() { setIoFault(false); }
    IoFault(const IoFault&) = delete;
    IoFault& operator=(const IoFault&) = delete;
};

}  // namespace store::test
