// Writing kor.cfg to disk: the file replaced whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "platform/temp_file.h"
#include "config_test_support.h"

namespace {

using config_test::DirNames;
using config_test::ReadFile;
using config_test::RunErrorCode;
using config_test::TempCwd;
using config_test::WriteFile;

const std::string OldFile = "tempdir=old\r\n";

class SaveConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        ConfigOpenError = 0;
        InjectedSaveFailure = {};
        Settings.tempdir = "c:\\new";
    }
    void TearDown() override
    {
        InjectedSaveFailure = {};
        ResetSettings();
    }
    std::string Expected()
    {
        SettingsRecord copy = Settings;
        return ComposeConfig(copy);
    }
    TempCwd tmp;
};

TEST_F(SaveConfigFile, CreatesKorCfg)
{
    const mode_t mask = ::umask(022);
    WriteConfigFile();
    ::umask(mask);
    EXPECT_EQ(ReadFile("kor.cfg"), Expected());
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
    struct stat st {};
    ASSERT_EQ(::stat("kor.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SaveConfigFile, ReplacesAndKeepsPermissionBits)
{
    WriteFile("kor.cfg", OldFile);
    ASSERT_EQ(::chmod("kor.cfg", 0640), 0);
    WriteConfigFile();
    EXPECT_EQ(ReadFile("kor.cfg"), Expected());
    struct stat st {};
    ASSERT_EQ(::stat("kor.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
}

TEST_F(SaveConfigFile, KeepsTheNameOfAnUpperCaseFile)
{
    WriteFile("KOR.CFG", OldFile);
    WriteConfigFile();
    EXPECT_EQ(DirNames("."), std::set<std::string>{"KOR.CFG"});
    EXPECT_EQ(ReadFile("KOR.CFG"), Expected());
}

TEST_F(SaveConfigFile, ReplacesTheTargetOfASymbolicLink)
{
    std::filesystem::create_directory("real");
    WriteFile("real/target.cfg", OldFile);
    ASSERT_EQ(::chmod("real/target.cfg", 0600), 0);
    std::filesystem::create_symlink("real/target.cfg", "kor.cfg");
    WriteConfigFile();
    EXPECT_TRUE(std::filesystem::is_symlink("kor.cfg"));
    EXPECT_EQ(std::filesystem::read_symlink("kor.cfg"), "real/target.cfg");
    EXPECT_EQ(ReadFile("real/target.cfg"), Expected());
    EXPECT_EQ(DirNames("real"), std::set<std::string>{"target.cfg"});
    struct stat st {};
    ASSERT_EQ(::stat("real/target.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SaveConfigFile, FollowsAChainOfLinksAndADanglingOne)
{
    std::filesystem::create_directory("a");
    std::filesystem::create_symlink("a/link2", "kor.cfg");
    std::filesystem::create_symlink(tmp.Dir() / "a" / "final.cfg", "a/link2");  // absolute, not there yet
    WriteConfigFile();
    EXPECT_TRUE(std::filesystem::is_symlink("kor.cfg"));
    EXPECT_TRUE(std::filesystem::is_symlink("a/link2"));
    EXPECT_EQ(ReadFile("a/final.cfg"), Expected());
}

// Each step of the save made to fail: the old file stays byte for byte, no
// new file is left behind, and the exit code is the error's.
TEST_F(SaveConfigFile, InjectedFailuresLeaveTheOldFile)
{
    const struct {
        SaveStep step;
        int error;
        int code;
    } cases[] = {
        {SaveStep::Create, EROFS, EROFS},  // a read-only file system: no rewrite in place either
        {SaveStep::Create, ENOSPC, ErrDiskFull},
        {SaveStep::Write, EIO, EIO},
        {SaveStep::Write, ENOSPC, ErrDiskFull},
        {SaveStep::Write, EDQUOT, ErrDiskFull},
        {SaveStep::Sync, EIO, EIO},
        {SaveStep::Sync, ENOSPC, ErrDiskFull},
        {SaveStep::Close, EIO, EIO},
        {SaveStep::Rename, EXDEV, EXDEV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        WriteFile("kor.cfg", OldFile);
        InjectedSaveFailure = {c.step, c.error};
        RuntimeErrorExit caught;
        bool thrown = false;
        try {
            WriteConfigFile();
        } catch (const RuntimeErrorExit& e) {
            caught = e;
            thrown = true;
        }
        ASSERT_TRUE(thrown);
        EXPECT_EQ(caught.code, c.code);
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", c.code);
        EXPECT_EQ(RuntimeErrorLine(caught).rfind(prefix, 0), 0u) << RuntimeErrorLine(caught);
        EXPECT_EQ(ReadFile("kor.cfg"), OldFile);
        EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
    }
}

// The user a save runs as who owns the files but not the directory: root
// passes every permission check, so as root that is nobody.
constexpr uid_t Nobody = 65534;

void GiveToTheSavingUser(const char* name)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(name, Nobody, Nobody), 0);
    }
}

int SaveAsOwnerOfTheFileOnly()
{
    if (::geteuid() != 0) {
        ::chmod(".", 0555);
        const int code = RunErrorCode([] { WriteConfigFile(); });
        ::chmod(".", 0755);
        return code;
    }
    ::chmod(".", 0755);  // root's own, and nobody may come in
    if (::setegid(Nobody) != 0 || ::seteuid(Nobody) != 0) return -1;
    const int code = RunErrorCode([] { WriteConfigFile(); });
    if (::seteuid(0) != 0 || ::setegid(0) != 0) return -2;
    return code;
}

// A directory that refuses the new file: kor.cfg itself is rewritten when it
// may be written, keeping its inode, mode and links; otherwise the save
// fails with the directory's error and leaves the file.
TEST_F(SaveConfigFile, ReadOnlyDirectoryRewritesTheFileInPlace)
{
    const struct {
        mode_t mode;
        std::string old;
        int code;
    } cases[] = {
        {0640, OldFile, 0},
        {0600, std::string(20000, 'x'), 0},  // longer than the new text: cut to it
        {0440, OldFile, EACCES},              // the file may not be written either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteFile("kor.cfg", c.old);
        ASSERT_EQ(::chmod("kor.cfg", c.mode), 0);
        GiveToTheSavingUser("kor.cfg");
        ::unlink("kor.lnk");
        ASSERT_EQ(::link("kor.cfg", "kor.lnk"), 0);
        struct stat before {};
        ASSERT_EQ(::stat("kor.cfg", &before), 0);

        EXPECT_EQ(SaveAsOwnerOfTheFileOnly(), c.code);

        const std::string want = c.code == 0 ? Expected() : c.old;
        EXPECT_EQ(ReadFile("kor.cfg"), want);
        EXPECT_EQ(ReadFile("kor.lnk"), want);
        struct stat after {};
        ASSERT_EQ(::stat("kor.cfg", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(DirNames("."), (std::set<std::string>{"kor.cfg", "kor.lnk"}));
    }
}

// Saves with the process's file size limit set to limit bytes; the run-time
// error number of the save, 0 when it succeeded.
static int SaveUnderFileSizeLimit(rlim_t limit)
{
    rlimit old {};
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return -1;
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return -1;
    const int code = RunErrorCode([] { WriteConfigFile(); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    return code;
}

// Rewriting in place, the room for the longer text is taken before the old
// text is touched: a file size limit stops the save with the old file whole.
TEST_F(SaveConfigFile, InPlaceRewriteThatFindsNoRoomLeavesTheOldFile)
{
    WriteFile("kor.cfg", OldFile);
    InjectedSaveFailure = {SaveStep::Create, EACCES};  // the directory refuses the new file
    EXPECT_EQ(SaveUnderFileSizeLimit(1000), EFBIG);
    EXPECT_EQ(ReadFile("kor.cfg"), OldFile);
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});

    // Without the limit the same refusal rewrites the file, also for EPERM
    // (a directory that takes no new names).
    for (const int refusal : {EACCES, EPERM}) {
        WriteFile("kor.cfg", OldFile);
        InjectedSaveFailure = {SaveStep::Create, refusal};
        WriteConfigFile();
        EXPECT_EQ(ReadFile("kor.cfg"), Expected()) << refusal;
    }
}

// A kor.cfg with a second name (a hard link, here from another directory)
// is written over itself even where the directory takes new files, so the
// other name reads the new text too; the room is taken first, so a file size
// limit leaves the old text whole under both names.
TEST_F(SaveConfigFile, HardLinkedKorCfgIsRewrittenInPlace)
{
    std::filesystem::create_directory("other");
    WriteFile("kor.cfg", OldFile);
    ASSERT_EQ(::chmod("kor.cfg", 0640), 0);
    ASSERT_EQ(::link("kor.cfg", "other/kor.cfg"), 0);
    struct stat before {};
    ASSERT_EQ(::stat("kor.cfg", &before), 0);

    EXPECT_EQ(SaveUnderFileSizeLimit(1000), EFBIG);
    EXPECT_EQ(ReadFile("kor.cfg"), OldFile);
    EXPECT_EQ(ReadFile("other/kor.cfg"), OldFile);

    WriteConfigFile();
    EXPECT_EQ(ReadFile("kor.cfg"), Expected());
    EXPECT_EQ(ReadFile("other/kor.cfg"), Expected());
    struct stat after {};
    ASSERT_EQ(::stat("kor.cfg", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(DirNames("."), (std::set<std::string>{"kor.cfg", "other"}));
    EXPECT_EQ(DirNames("other"), std::set<std::string>{"kor.cfg"});

    // With its other name gone the file is replaced whole again.
    ASSERT_EQ(::unlink("other/kor.cfg"), 0);
    Settings.tempdir = "c:\\newer";
    WriteConfigFile();
    EXPECT_EQ(ReadFile("kor.cfg"), Expected());
    ASSERT_EQ(::stat("kor.cfg", &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

// Root writes into any directory whatever its mode; an immutable one
// refuses a new name even to root, and the file itself is rewritten.
TEST_F(SaveConfigFile, ImmutableDirectoryRewritesTheFileInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root sets the immutable flag";
    WriteFile("kor.cfg", OldFile);
    struct stat before {};
    ASSERT_EQ(::stat("kor.cfg", &before), 0);
    {
        config_test::ImmutableDir locked(tmp.Dir());
        if (!locked.Ok()) GTEST_SKIP() << "the file system does not take the immutable flag";
        WriteConfigFile();
    }
    EXPECT_EQ(ReadFile("kor.cfg"), Expected());
    struct stat after {};
    ASSERT_EQ(::stat("kor.cfg", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
}

// A directory that refuses a new file and no kor.cfg to rewrite: the save
// fails as before.
TEST_F(SaveConfigFile, ReadOnlyDirectoryWithoutKorCfg)
{
    InjectedSaveFailure = {SaveStep::Create, EACCES};
    EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), EACCES);
    EXPECT_TRUE(DirNames(".").empty());
}

// A real failed write: the file size limit stops the new file part-way.
TEST_F(SaveConfigFile, WriteStoppedPartWay)
{
    WriteFile("kor.cfg", OldFile);
    EXPECT_EQ(SaveUnderFileSizeLimit(1000), EFBIG);
    EXPECT_EQ(ReadFile("kor.cfg"), OldFile);
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
}

TEST_F(SaveConfigFile, FailureInAnotherDirectoryOfALink)
{
    std::filesystem::create_directory("real");
    WriteFile("real/kor.cfg", OldFile);
    std::filesystem::create_symlink("real/kor.cfg", "kor.cfg");
    InjectedSaveFailure = {SaveStep::Rename, EIO};
    EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), EIO);
    EXPECT_EQ(ReadFile("real/kor.cfg"), OldFile);
    EXPECT_EQ(DirNames("real"), std::set<std::string>{"kor.cfg"});
    EXPECT_TRUE(std::filesystem::is_symlink("kor.cfg"));
}

// A rewrite in place that fails after part of the new text went out puts
// the old text back; where even that fails, the save says kor.cfg may be
// part-written.
TEST_F(SaveConfigFile, InPlaceRewriteThatFailsPartWayPutsTheOldTextBack)
{
    const std::string old = OldFile + std::string(6000, ';');
    for (const bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails);
        WriteFile("kor.cfg", old);
        ::unlink("kor.lnk");
        ASSERT_EQ(::link("kor.cfg", "kor.lnk"), 0);  // rewritten in place
        InjectedSaveFailure = {SaveStep::Write, EIO, putBackFails};
        EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), EIO);
        EXPECT_EQ(ConfigLeftPartWritten, putBackFails);
        EXPECT_EQ(ReadFile("kor.cfg") == old, !putBackFails);
        EXPECT_EQ(DirNames("."), (std::set<std::string>{"kor.cfg", "kor.lnk"}));
    }
    // The next save that works clears it.
    InjectedSaveFailure = {};
    WriteConfigFile();
    EXPECT_FALSE(ConfigLeftPartWritten);
    EXPECT_EQ(ReadFile("kor.lnk"), Expected());
}

// What the start-up foresees is what the save then does, for each way a
// directory and a kor.cfg may refuse this user: by the errno, 0 where the
// save works.
TEST_F(SaveConfigFile, SaveRefusalForeseesTheSave)
{
    const struct {
        const char* what;
        mode_t dirMode;
        int fileMode;  // -1: no kor.cfg
        bool secondName;
        int code;
    } cases[] = {
        {"new file in a writable directory", 0755, -1, false, 0},
        {"new file in a read-only directory", 0555, -1, false, EACCES},
        {"read-only file in a writable directory: replaced", 0755, 0444, false, 0},
        {"writable file in a read-only directory: rewritten", 0555, 0644, false, 0},
        {"read-only file and directory", 0555, 0444, false, EACCES},
        {"read-only file with a second name", 0755, 0444, true, EACCES},
        {"writable file with a second name, read-only directory", 0555, 0644, true, 0},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directory("d");
        ASSERT_EQ(::chdir("d"), 0);
        if (c.fileMode >= 0) {
            WriteFile("kor.cfg", OldFile);
            ASSERT_EQ(::chmod("kor.cfg", static_cast<mode_t>(c.fileMode)), 0);
            if (c.secondName) {
                ASSERT_EQ(::link("kor.cfg", "../kor.lnk"), 0);
            }
            if (root) {
                ASSERT_EQ(::chown("kor.cfg", Nobody, Nobody), 0);
            }
        }
        if (root) {
            ASSERT_EQ(::chown(".", Nobody, Nobody), 0);
        }
        ASSERT_EQ(::chmod(".", c.dirMode), 0);
        if (root) {
            ASSERT_EQ(::chmod("..", 0755), 0);
            ASSERT_EQ(::setegid(Nobody), 0);
            ASSERT_EQ(::seteuid(Nobody), 0);
        }
        const int foreseen = SaveRefusal();
        const int done = RunErrorCode([] { WriteConfigFile(); });
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
            ASSERT_EQ(::setegid(0), 0);
        }
        EXPECT_EQ(foreseen, c.code);
        EXPECT_EQ(done, c.code);
        ::chmod(".", 0755);
        ASSERT_EQ(::chdir(".."), 0);
        std::filesystem::remove_all("d");
        ::unlink("kor.lnk");
    }
    // A kor.cfg that could not be read is never replaced.
    ConfigOpenError = EACCES;
    EXPECT_EQ(SaveRefusal(), EACCES);
    ConfigOpenError = 0;
}

// Leftovers of killed saves beside kor.cfg go when the lock is taken; only
// this user's regular files named as the writer names them, and in the
// directory of the file a link leads to.
TEST_F(SaveConfigFile, LeftoverSavesAreRemovedAndNothingElse)
{
    std::filesystem::create_directory("real");
    WriteFile("real/kor.cfg", OldFile);
    std::filesystem::create_symlink("real/kor.cfg", "kor.cfg");
    const std::set<std::string> kept = {
        "kor.cfg",          ".kor.cfg.ab12Z",   ".kor.cfg.ab12Z9x", ".kor.cfg.ab-2Z9",
        "kor.cfg.ab12Z9",   ".KOR.CFG.ab12Z9",  ".kor.cfg.LINKED",  ".kor.cfg.FOLDER",
        ".kor.cfg.pointed.to",
    };
    for (const char* gone : {".kor.cfg.ab12Z9", ".kor.cfg.XXXXXX", ".kor.cfg.000000"})
        WriteFile(std::string("real/") + gone, "left");
    for (const std::string& name : kept)
        if (name != "kor.cfg" && name != ".kor.cfg.LINKED" && name != ".kor.cfg.FOLDER")
            WriteFile("real/" + name, "mine");
    std::filesystem::create_symlink(".kor.cfg.pointed.to", "real/.kor.cfg.LINKED");
    std::filesystem::create_directory("real/.kor.cfg.FOLDER");
    WriteFile(".kor.cfg.ab12Z9", "beside the link");  // not where the file is
    std::set<std::string> keptToo = kept;
    if (::geteuid() == 0) {
        WriteFile("real/.kor.cfg.others", "another user's");
        ASSERT_EQ(::chown("real/.kor.cfg.others", Nobody, Nobody), 0);
        keptToo.insert(".kor.cfg.others");
    }

    int linkError = 0;
    EXPECT_EQ(RemoveLeftoverSaves(ConfigTargetPath(linkError)), 3);
    EXPECT_EQ(DirNames("real"), keptToo);
    EXPECT_EQ(ReadFile("real/.kor.cfg.pointed.to"), "mine");
    EXPECT_EQ(ReadFile(".kor.cfg.ab12Z9"), "beside the link");
}

// The registered new file goes when a signal ends a run without the
// terminal (the verbs); it is gone after a rename, and a rename does not
// remove what took its name.
TEST(TempFileRegistry, AnEndingSignalRemovesTheRegisteredFile)
{
    TempCwd tmp;
    for (const int signo : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signo);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RemoveTempFileOnEndingSignals();
            std::string name = "./.kor.cfg.XXXXXX";
            if (CreateRegisteredTemp(name, O_CLOEXEC) < 0) ::_exit(3);
            if (::access(name.c_str(), F_OK) != 0) ::_exit(4);
            ::raise(signo);
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signo);
        EXPECT_TRUE(DirNames(".").empty());
    }
    // Renamed, then a signal: the new kor.cfg stays.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RemoveTempFileOnEndingSignals();
        std::string name = "./.kor.cfg.XXXXXX";
        if (CreateRegisteredTemp(name, O_CLOEXEC) < 0) ::_exit(3);
        if (RenameRegisteredTemp("kor.cfg") != 0) ::_exit(4);
        ::raise(SIGTERM);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
}

}  // namespace
