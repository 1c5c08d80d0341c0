// What the waits need to know of the synchronisation objects beyond KernelObject.
#pragma once

#include <memory>
#include <string>

#include "win32/sync.h"

namespace win32 {

class SyncObject : public KernelObject {
 public:
  // Gives back what TryAcquire took, when a wait for all objects cannot take all of them.
  virtual void Undo() {}
  // Whether another process can change the object without waking the waits of this one;
  // waits on such objects look at them again every few milliseconds.
  virtual bool CrossProcess() const { return false; }
};

// The lock file of a named mutex, shared by every process of the system root.
class LockFile {
 public:
  // Opens (creating when `create`) the files of the mutex `name` (UTF-8) under <root>/locks.
  // *existed tells whether another process of the root has the mutex open. Returns nullptr and
  // sets *error on failure.
  static std::unique_ptr<LockFile> Open(const std::string& name, bool create, bool* existed, DWORD* error);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock without waiting; *abandoned is set when the last holder ended without
  // releasing it.
  bool TryLock(bool* abandoned);
  void Unlock();

 private:
  LockFile() = default;
  std::string lockPath_;
  int usersFd_ = -1;  // shared lock held while this process has the mutex open
  int lockFd_ = -1;   // exclusive lock held while a thread of this process owns the mutex
};

// The name of a mutex or event as a file-name-safe string: letters, digits, space, '-' and '_'
// stay, every other byte becomes %XX, and very long names end in a hash of the whole name.
std::string EncodeObjectName(const std::string& utf8Name);

}  // namespace win32
