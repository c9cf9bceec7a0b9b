// The lock that keeps a second editor off a directory's kor.cfg.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "config_test_support.h"
#include "platform/edit_lock.h"

namespace {

using config_test::DirNames;
using config_test::TempCwd;

}  // namespace

// A lock is per open directory, so a second one in the same process stands
// for a second editor.
TEST(EditLock, ASecondLockOnTheSameDirectoryIsBusyUntilTheFirstIsGone)
{
    TempCwd tmp;
    std::filesystem::create_directory("other");
    {
        const EditLock first(".");
        ASSERT_EQ(first.Status(), EditLock::State::Held);
        const EditLock second(tmp.Dir().string());  // the same directory by another name
        EXPECT_EQ(second.Status(), EditLock::State::Busy);
        EXPECT_EQ(second.Holder(), static_cast<long>(::getpid()));
        const EditLock elsewhere("other");
        EXPECT_EQ(elsewhere.Status(), EditLock::State::Held);
    }
    const EditLock again(".");
    EXPECT_EQ(again.Status(), EditLock::State::Held);
    EXPECT_EQ(DirNames("."), std::set<std::string>{"other"}) << "the lock writes no file";
}

// The lock goes with the process: a child that held it and was killed
// leaves the directory free.
TEST(EditLock, AKilledHolderLeavesNothingBehind)
{
    TempCwd tmp;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const EditLock held(".");
        const char b = held.Status() == EditLock::State::Held ? 'y' : 'n';
        (void)!::write(ready[1], &b, 1);
        ::pause();
        ::_exit(0);
    }
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(b, 'y');
    {
        const EditLock busy(".");
        EXPECT_EQ(busy.Status(), EditLock::State::Busy);
        EXPECT_EQ(busy.Holder(), static_cast<long>(child));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const EditLock free(".");
    EXPECT_EQ(free.Status(), EditLock::State::Held);
}

TEST(EditLock, ADirectoryThatCannotBeOpenedIsNoObstacle)
{
    TempCwd tmp;
    const EditLock missing("missing");
    EXPECT_EQ(missing.Status(), EditLock::State::Unavailable);
    EXPECT_EQ(missing.Error(), ENOENT);
}

TEST(EditLock, TheHolderFromTheKernelsList)
{
    const std::string locks =
        "1: POSIX  ADVISORY  WRITE 111 fe:00:77 0 EOF\n"        // another kind of lock
        "2: FLOCK  ADVISORY  WRITE 222 fe:01:77 0 EOF\n"        // another device
        "3: -> FLOCK  ADVISORY  WRITE 333 fe:00:77 0 EOF\n"     // a waiter
        "4: FLOCK  ADVISORY  WRITE 444 fe:00:770 0 EOF\n"       // another inode
        "5: FLOCK  ADVISORY  WRITE 555 fe:00:77 0 EOF\n"
        "6: FLOCK  ADVISORY  WRITE 666 fe:00:77 0 EOF\n";
    EXPECT_EQ(LockHolderIn(locks, 0xfe, 0x00, 77), 555);
    EXPECT_EQ(LockHolderIn(locks, 0xfe, 0x01, 77), 222);
    EXPECT_EQ(LockHolderIn(locks, 0xfe, 0x00, 78), 0);
    EXPECT_EQ(LockHolderIn("", 0xfe, 0x00, 77), 0);
    // A holder outside this process's view of process ids.
    EXPECT_EQ(LockHolderIn("1: FLOCK  ADVISORY  WRITE -1 fe:00:77 0 EOF\n", 0xfe, 0x00, 77), 0);
    EXPECT_EQ(LockHolderIn("1: FLOCK  ADVISORY  WRITE x1 fe:00:77 0 EOF\n", 0xfe, 0x00, 77), 0);
    EXPECT_EQ(LockHolderIn("garbage\n1: FLOCK\n", 0xfe, 0x00, 77), 0);
}
