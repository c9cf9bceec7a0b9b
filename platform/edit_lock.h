// One editor at a time: an advisory lock on the directory that holds
// kor.cfg, held for as long as the object lives. It writes no file, and the
// kernel drops it with the process however that ends, so a killed editor
// leaves nothing behind.
#pragma once

#include <string>

class EditLock {
public:
    enum class State {
        Held,         // this process edits the directory's kor.cfg
        Busy,         // another process holds the lock
        Unavailable,  // the directory cannot be locked (no locks on its file system, say)
    };

    // Takes the lock on the directory, without waiting.
    explicit EditLock(const std::string& directory);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    State Status() const { return state_; }
    // Busy: the process id of the holder; 0 when it cannot be found out.
    long Holder() const { return holder_; }
    // Unavailable: the errno of the failed attempt.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    long holder_ = 0;
    int error_ = 0;
};

// The process holding a whole-file lock on the file with this device and
// inode, as the kernel lists it in /proc/locks text; 0 when none is listed
// or the id is not visible here.
long LockHolderIn(const std::string& procLocks, unsigned long deviceMajor, unsigned long deviceMinor,
                  unsigned long inode);
