#include "platform/edit_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The holder of the flock on an open file, from /proc/locks.
long FindHolder(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    std::ifstream in("/proc/locks");
    if (!in) return 0;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return LockHolderIn(text, major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
}

}  // namespace

EditLock::EditLock(const std::string& directory)
{
    fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::Busy;
        holder_ = FindHolder(fd_);
    } else {
        error_ = errno;  // ENOLCK, EOPNOTSUPP, EINVAL...: no lock to be had
    }
    ::close(fd_);
    fd_ = -1;
}

EditLock::~EditLock()
{
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

long LockHolderIn(const std::string& procLocks, unsigned long deviceMajor, unsigned long deviceMinor,
                  unsigned long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952729 0 EOF"; a waiter's line
    // has "->" before the type.
    std::istringstream lines(procLocks);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string number, type, mode, access, pid, id;
        if (!(fields >> number >> type >> mode >> access >> pid >> id)) continue;
        if (type != "FLOCK") continue;
        unsigned long devMajor = 0, devMinor = 0, ino = 0;
        char end = 0;
        if (std::sscanf(id.c_str(), "%lx:%lx:%lu%c", &devMajor, &devMinor, &ino, &end) != 3) continue;
        if (devMajor != deviceMajor || devMinor != deviceMinor || ino != inode) continue;
        try {
            std::size_t used = 0;
            const long holder = std::stol(pid, &used);
            if (used == pid.size() && holder > 0) return holder;
        } catch (const std::exception&) {
        }
    }
    return 0;
}
