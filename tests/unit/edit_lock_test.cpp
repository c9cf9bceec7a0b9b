// The lock that keeps a second editor off a kor.cfg.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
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
#include "platform/dos_files.h"
#include "platform/edit_lock.h"

namespace {

using config_test::DirNames;
using config_test::TempCwd;
using config_test::WriteFile;

}  // namespace

// A lock is per open file, so a second one in the same process stands for a
// second editor.
TEST(EditLock, ASecondLockOnTheSameKorCfgIsBusyUntilTheFirstIsGone)
{
    TempCwd tmp;
    std::filesystem::create_directory("other");
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "kor.cfg there" : "no kor.cfg yet");
        if (exists) WriteFile("kor.cfg", "x");
        {
            const EditLock first("kor.cfg");
            ASSERT_EQ(first.Status(), EditLock::State::Held);
            const EditLock second((tmp.Dir() / "kor.cfg").string());  // the same file by another name
            EXPECT_EQ(second.Status(), EditLock::State::Busy);
            EXPECT_EQ(second.Holder(), static_cast<long>(::getpid()));
            const EditLock elsewhere("other/kor.cfg");
            EXPECT_EQ(elsewhere.Status(), EditLock::State::Held);
        }
        const EditLock again("kor.cfg");
        EXPECT_EQ(again.Status(), EditLock::State::Held);
    }
    EXPECT_EQ(DirNames("."), (std::set<std::string>{"kor.cfg", "other"})) << "the lock writes no file";
}

// kor.cfg reached through a symbolic link from another directory: both
// editors lock what the link leads to.
TEST(EditLock, ALinkedKorCfgIsLockedWhereItLives)
{
    TempCwd tmp;
    std::filesystem::create_directory("s1");
    std::filesystem::create_directory("s2");
    std::filesystem::create_directory("s3");
    WriteFile("s1/kor.cfg", "x");
    std::filesystem::create_symlink("../s1/kor.cfg", "s2/kor.cfg");
    std::filesystem::create_symlink("../s1/new.cfg", "s3/kor.cfg");  // a save would create s1/new.cfg
    int err = -1;
    const std::string viaS2 = FollowLinks("s2/kor.cfg", err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(viaS2, "s2/../s1/kor.cfg");
    const std::string viaS3 = FollowLinks("s3/kor.cfg", err);
    ASSERT_EQ(err, 0);
    {
        const EditLock inS1("s1/kor.cfg");
        ASSERT_EQ(inS1.Status(), EditLock::State::Held);
        EXPECT_EQ(EditLock(viaS2).Status(), EditLock::State::Busy);
        EXPECT_EQ(EditLock(viaS3).Status(), EditLock::State::Busy) << "a new file in s1";
    }
    const EditLock inS2(viaS2);
    ASSERT_EQ(inS2.Status(), EditLock::State::Held);
    EXPECT_EQ(EditLock("s1/kor.cfg").Status(), EditLock::State::Busy);
    EXPECT_EQ(EditLock("s2/kor.cfg").Status(), EditLock::State::Busy) << "by the link: the same file";
}

// An editor that may not read the directory locks kor.cfg itself: so the
// file is locked too, and a lock found on it alone makes the next editor
// wait.
TEST(EditLock, TheFileItselfIsLockedToo)
{
    TempCwd tmp;
    WriteFile("kor.cfg", "x");
    const int other = ::open("kor.cfg", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    {
        const EditLock held("kor.cfg");
        ASSERT_EQ(held.Status(), EditLock::State::Held);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // as an editor that could lock only the file
    const EditLock busy("kor.cfg");
    EXPECT_EQ(busy.Status(), EditLock::State::Busy);
    EXPECT_EQ(busy.Holder(), static_cast<long>(::getpid()));
    ::close(other);
    const EditLock free("kor.cfg");
    EXPECT_EQ(free.Status(), EditLock::State::Held) << "the directory's lock went with the busy attempt";
}

// A kor.cfg that is a named pipe is never opened for its lock (an open
// could wait for a writer); the directory is locked all the same.
TEST(EditLock, ANamedPipeIsNotOpened)
{
    TempCwd tmp;
    ASSERT_EQ(::mkfifo("kor.cfg", 0644), 0);
    const EditLock held("kor.cfg");
    EXPECT_EQ(held.Status(), EditLock::State::Held);
    EXPECT_EQ(EditLock("kor.cfg").Status(), EditLock::State::Busy);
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
        const EditLock held("kor.cfg");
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
        const EditLock busy("kor.cfg");
        EXPECT_EQ(busy.Status(), EditLock::State::Busy);
        EXPECT_EQ(busy.Holder(), static_cast<long>(child));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const EditLock free("kor.cfg");
    EXPECT_EQ(free.Status(), EditLock::State::Held);
}

TEST(EditLock, ADirectoryThatCannotBeOpenedIsNoObstacle)
{
    TempCwd tmp;
    const EditLock missing("missing/kor.cfg");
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
