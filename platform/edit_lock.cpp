#include "platform/edit_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_files.h"

namespace {

// The edit locks this process holds: while it holds one, no other process
// rewrites that kor.cfg.
int EditLocksHeld = 0;

// The holder of the flock on an open file, from /proc/locks.
long FindHolder(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    const int in = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(in, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(in);
    return LockHolderIn(text, major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
}

// Opens the regular file at the path for nothing but its lock: read-only,
// or write-only for a file that may be written but not read; -1 for
// anything else (a named pipe is never opened).
int OpenFileForLock(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    for (const int mode : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) continue;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
        ::close(fd);
        return -1;
    }
    return -1;
}

}  // namespace

EditLock::EditLock(const std::string& configPath)
{
    const std::string dir = HostDirectoryOf(configPath);
    dirFd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    int dirError = dirFd_ < 0 ? errno : 0;
    if (dirFd_ >= 0 && !Take(dirFd_, dirError)) return;
    fileFd_ = OpenFileForLock(configPath);
    int fileError = 0;
    if (fileFd_ >= 0 && !Take(fileFd_, fileError)) return;
    if (dirFd_ >= 0 || fileFd_ >= 0) {
        state_ = State::Held;
        ++EditLocksHeld;
    } else {
        error_ = dirError != 0 ? dirError : fileError;
    }
}

bool EditLock::Take(int& fd, int& error)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    if (errno == EWOULDBLOCK) {
        holder_ = FindHolder(fd);
        Release();
        state_ = State::Busy;
        return false;
    }
    error = errno;  // ENOLCK, EOPNOTSUPP, EINVAL...: no lock to be had here
    ::close(fd);
    fd = -1;
    return true;
}

void EditLock::Release()
{
    if (dirFd_ >= 0) ::close(dirFd_);  // a lock goes with its descriptor
    if (fileFd_ >= 0) ::close(fileFd_);
    dirFd_ = fileFd_ = -1;
}

EditLock::~EditLock()
{
    if (state_ == State::Held) --EditLocksHeld;
    Release();
}

namespace {

int SetContentLock(int fd, short type, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however the file grows
    int rc;
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

ContentLock::ContentLock(int fd, Mode mode)
{
    if (fd < 0) return;
    // A reader that edits the file itself needs no lock: only an editor
    // rewrites, and there is one at a time.
    if (mode == Mode::Read && EditLocksHeld > 0) return;
    // Where the file system keeps the edit lock as a record lock of its
    // process (flock on NFS), that lock is in the way of ours, and it is no
    // rewrite: a rewrite's lock belongs to no process. Read or write then
    // without waiting for it.
    struct flock probe {};
    probe.l_type = mode == Mode::Read ? F_RDLCK : F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return;  // no such locks here
    if (probe.l_type != F_UNLCK && probe.l_pid > 0) return;
    if (SetContentLock(fd, mode == Mode::Read ? F_RDLCK : F_WRLCK, true) == 0) fd_ = fd;
}

ContentLock::~ContentLock()
{
    if (fd_ >= 0) SetContentLock(fd_, F_UNLCK, false);
}

long LockHolderIn(const std::string& procLocks, unsigned long deviceMajor, unsigned long deviceMinor,
                  unsigned long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952729 0 EOF"; a waiter's line
    // has "->" before the type.
    std::size_t start = 0;
    while (start < procLocks.size()) {
        const std::size_t end = std::min(procLocks.find('\n', start), procLocks.size());
        const std::string line = procLocks.substr(start, end - start);
        start = end + 1;
        char number[32], type[32], mode[32], access[32], pid[32], id[64];
        if (std::sscanf(line.c_str(), "%31s %31s %31s %31s %31s %63s", number, type, mode, access, pid, id) != 6)
            continue;
        if (std::strcmp(type, "FLOCK") != 0) continue;
        unsigned long devMajor = 0, devMinor = 0, ino = 0;
        char after = 0;
        if (std::sscanf(id, "%lx:%lx:%lu%c", &devMajor, &devMinor, &ino, &after) != 3) continue;
        if (devMajor != deviceMajor || devMinor != deviceMinor || ino != inode) continue;
        char* pidEnd = nullptr;
        errno = 0;
        const long holder = std::strtol(pid, &pidEnd, 10);
        if (errno == 0 && pidEnd != pid && *pidEnd == '\0' && holder > 0) return holder;
    }
    return 0;
}
