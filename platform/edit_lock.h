// One editor at a time: advisory locks on what an editor of kor.cfg works
// on, held for as long as the object lives. They write no file, and the
// kernel drops them with the process however that ends, so a killed editor
// leaves nothing behind.
#pragma once

#include <string>

class EditLock {
public:
    enum class State {
        Held,         // this process edits the kor.cfg
        Busy,         // another process holds the lock
        Unavailable,  // nothing could be locked (no locks on the file system, say)
    };

    // Locks, without waiting, the kor.cfg at this host path (its symbolic
    // links already followed): the directory that holds it, or would hold a
    // new one, and the file itself when it is a regular file. Every editor
    // locks both where it can, so one that may not read the directory (and
    // so cannot open it to lock it) still meets any other through the file.
    explicit EditLock(const std::string& configPath);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    State Status() const { return state_; }
    // Busy: the process id of the holder; 0 when it cannot be found out.
    long Holder() const { return holder_; }
    // Unavailable: the errno of the failed attempt on the directory.
    int Error() const { return error_; }

private:
    // Locks an open file or directory. False when another process has it:
    // the state is Busy and every descriptor is let go. Where the file system
    // has no locks the descriptor is closed, error is set, and true returned.
    bool Take(int& fd, int& error);
    void Release();

    int dirFd_ = -1;
    int fileFd_ = -1;
    State state_ = State::Unavailable;
    long holder_ = 0;
    int error_ = 0;
};

// The process holding a whole-file lock on the file with this device and
// inode, as the kernel lists it in /proc/locks text; 0 when none is listed
// or the id is not visible here.
long LockHolderIn(const std::string& procLocks, unsigned long deviceMajor, unsigned long deviceMinor,
                  unsigned long inode);

// A lock on what an open file holds, for the rewrite of a kor.cfg in place
// (a file with more than one name, which a rename would split): the rewrite
// holds it exclusively, a reader shared, each only for as long as it writes
// or reads, so that a reader never sees a half-written file. It waits for
// the other side. It is a lock of its own kind (an open-file-description
// record lock over the whole file), apart from the editor's lock on the same
// file, which it neither waits for nor disturbs. Where the file system has no
// such locks it holds nothing; nor does a reader in the process that holds
// the edit lock (no one else rewrites the file meanwhile), nor one that a
// process's record lock on the file stands in the way of (the edit lock,
// where the file system keeps flock as a record lock, as NFS does).
class ContentLock {
public:
    enum class Mode { Read, Rewrite };
    ContentLock(int fd, Mode mode);
    ~ContentLock();
    ContentLock(const ContentLock&) = delete;
    ContentLock& operator=(const ContentLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
