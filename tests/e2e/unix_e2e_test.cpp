// The program as a Unix tool: its options and directory argument, one
// editor at a time, odd files under the name kor.cfg, and a directory the
// sysop may not write to.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/tmux.h"

namespace {

namespace fs = std::filesystem;

const std::string Binary = ZAZIZE_BINARY;
const fs::path SourceDir = ZAZIZE_SOURCE_DIR;

// Every entry under a directory with its type, size and modification time:
// equal before and after when nothing was written there.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        entries[fs::relative(e.path(), dir).string()] = std::to_string(st.st_mode) + " " +
                                                         std::to_string(st.st_size) + " " +
                                                         std::to_string(st.st_mtim.tv_sec) + "." +
                                                         std::to_string(st.st_mtim.tv_nsec);
    }
    return entries;
}

struct Ran {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the program in a directory with the arguments (shell words), without
// a terminal: standard input from /dev/null, the outputs caught in files
// elsewhere.
Ran RunWithoutTerminal(const fs::path& cwd, const std::string& args, const fs::path& outputs)
{
    const fs::path out = outputs / "out";
    const fs::path err = outputs / "err";
    const std::string status = RunCommand("cd " + ShellQuote(cwd.string()) + " && " + ShellQuote(Binary) + " " +
                                          args + " </dev/null >" + ShellQuote(out.string()) + " 2>" +
                                          ShellQuote(err.string()) + "; echo $?");
    Ran r;
    r.code = std::stoi(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

const std::string UsageLine = "Usage: zazize [--help] [--version] [--no-mouse] [[--] DIRECTORY]";

// Whether a line that begins so was printed (on the screen or above it).
bool Printed(const TmuxSession& t, const std::string& start)
{
    for (const auto& line : t.ScreenWithHistory())
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(UnixTool, OptionsAndDirectoryWithoutATerminal)
{
    ScratchDir work;
    ScratchDir outputs;
    fs::create_directory(work.Path() / "sub");
    WriteFile(work.Path() / "sub" / "kor.cfg", "tempdir=c:\\kept\r\n");
    WriteFile(work.Path() / "plain", "x");
    const std::string help = RunWithoutTerminal(work.Path(), "--help", outputs.Path()).out;

    const struct {
        std::string args;
        int code;
        std::string out;               // exactly; "HELP" for the help text
        std::vector<std::string> err;  // the lines of standard error, each a part it holds
    } cases[] = {
        {"--help", 0, "HELP", {}},
        {"-h", 0, "HELP", {}},
        {"sub --help", 0, "HELP", {}},
        {"--version", 0, std::string("zazize ") + ZAZIZE_VERSION + "\n", {}},
        {"-V", 0, std::string("zazize ") + ZAZIZE_VERSION + "\n", {}},
        {"--bogus", 2, "", {"zazize: unknown option '--bogus'", UsageLine}},
        {"-x sub", 2, "", {"zazize: unknown option '-x'", UsageLine}},
        {"sub other", 2, "", {"zazize: one DIRECTORY only: 'other' is a second argument", UsageLine}},
        {"missing", 2, "", {"zazize: cannot work in directory 'missing': No such file or directory"}},
        {"plain", 2, "", {"zazize: cannot work in directory 'plain': Not a directory"}},
        {"-- --help", 2, "", {"zazize: cannot work in directory '--help': No such file or directory"}},
        // A good DIRECTORY, but no terminal: the program refuses as it does
        // without arguments, and writes nothing there either.
        {"sub", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
        {"-- sub", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
        {"", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("zazize " + c.args);
        const auto before = Snapshot(work.Path());
        const Ran r = RunWithoutTerminal(work.Path(), c.args, outputs.Path());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out == "HELP" ? help : c.out);
        const auto errLines = Lines(r.err);
        ASSERT_EQ(errLines.size(), c.err.size()) << r.err;
        for (std::size_t i = 0; i < errLines.size(); ++i) EXPECT_EQ(errLines[i], c.err[i]);
        EXPECT_EQ(Snapshot(work.Path()), before) << "nothing is written";
    }
    EXPECT_EQ(Lines(help).front(), UsageLine);
    for (const char* part : {"kor.cfg", "DIRECTORY", "ZAZIZE_COLORS", "NO_COLOR", "COLORTERM", "TERM", "LANG",
                             "man zazize"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// zazize DIRECTORY works as if started there: its kor.cfg is shown and
// saved there, and a relative BBBS path typed in the migration is taken from
// it. Nothing is written where the program was started.
TEST(UnixTool, DirectoryArgumentEditsThatDirectorysKorCfg)
{
    ScratchDir work;
    const fs::path sub = work.Path() / "kor dir";
    fs::create_directory(sub);
    WriteFile(sub / "kor.cfg", "tempdir=c:\\shown\r\n");
    fs::copy(SourceDir / "examples" / "bbbs", sub / "bbbs", fs::copy_options::recursive);
    TmuxSession t(work.Path(), Binary + " " + ShellQuote("kor dir"));
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    ASSERT_TRUE(t.WaitFor("c:\\shown"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));

    for (int i = 0; i < 6; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 12, "Migrate BBBS Cfg"));
    Key(t, "Enter", "BBBS-Path");
    Type(t, "bbbs");
    Key(t, "Enter", "Migrate Status");
    EXPECT_NE(t.Line(9).find(" DirFiles;  New    : 2 "), std::string::npos) << t.Line(9);
    t.Keys("Space");
    ASSERT_TRUE(Gone(t, "Migrate Status"));
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), 0);

    const std::string saved = ReadFile(sub / "kor.cfg");
    EXPECT_NE(saved.find("\r\ntempdir=c:\\shown\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\ndirfile=bbbs\\filedirg.001\r\ndirfile=bbbs\\filedirc.001\r\n"), std::string::npos);
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(work.Path())) top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"kor dir"}) << "nothing written where the program was started";
}

// A second editor on the same kor.cfg says who has it and leaves the
// terminal alone; once the first is killed, a new one starts normally.
TEST(UnixTool, OneEditorAtATime)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\first\r\n");
    const std::string before = ReadFile(dir.Path() / "kor.cfg");
    TmuxSession first(dir.Path(), Binary);
    ASSERT_TRUE(first.WaitFor("Main Menu"));
    const int pid = first.Pid();
    ASSERT_GT(pid, 0);

    // The second, started from another directory with the first one's as
    // its argument, in a terminal of its own wide enough for the message.
    ScratchDir elsewhere;
    const fs::path modes = elsewhere.Path() / "modes";
    const std::string script = "echo marker; stty -g > " + ShellQuote((modes.string() + ".before")) + "; " +
                               ShellQuote(Binary) + " " + ShellQuote(dir.Path().string()) + "; r=$?; stty -g > " +
                               ShellQuote(modes.string() + ".after") + "; exit $r";
    TmuxSession second(elsewhere.Path(), "sh -c " + ShellQuote(script), "xterm-256color", 200, 25);
    ASSERT_EQ(second.WaitExit(), 1);
    // What the terminal shows: the marker, the message right after it, and
    // nothing else (no screen cleared or switched, no other output).
    std::vector<std::string> shown;
    for (const auto& line : second.ScreenWithHistory())
        if (!line.empty() && line.rfind("Pane is dead", 0) != 0) shown.push_back(line);
    EXPECT_EQ(shown, (std::vector<std::string>{"marker", "zazize: kor.cfg in " + dir.Path().string() +
                                                             " is already being edited by process " +
                                                             std::to_string(pid)}));
    EXPECT_EQ(ReadFile(modes.string() + ".before"), ReadFile(modes.string() + ".after")) << "terminal modes";
    EXPECT_NE(ReadFile(modes.string() + ".before"), "");

    // The first goes on as before.
    first.Keys("Down");
    ASSERT_TRUE(BarOn(first, 7, "Global toggles"));

    // Killed, it leaves nothing behind: the next editor starts.
    ::kill(pid, SIGKILL);
    ASSERT_EQ(first.WaitExit(), 128 + SIGKILL);
    TmuxSession third(dir.Path(), Binary);
    ASSERT_TRUE(third.WaitFor("Main Menu"));
    ASSERT_TRUE(BarOn(third, 6, "Global options"));
    third.Keys("Up");
    ASSERT_TRUE(BarOn(third, 14, "Exit"));
    third.Keys("Up");
    ASSERT_TRUE(BarOn(third, 13, "Quit"));
    third.Keys("Enter");
    EXPECT_EQ(third.WaitExit(), 0);
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kor.cfg"});
}

// A kor.cfg that is a named pipe (nothing writes to it) neither holds up the
// start nor is replaced by Exit (Save), which ends with the run-time error
// of a kor.cfg that cannot be read.
TEST(UnixTool, KorCfgThatIsANamedPipe)
{
    ScratchDir dir;
    const fs::path pipe = dir.Path() / "kor.cfg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");  // the presets: every path empty
    EXPECT_NE(t.Line(5).find("TempDir   : [" + std::string(46, '.') + "]"), std::string::npos) << t.Line(5);
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), ENXIO);
    EXPECT_TRUE(Printed(t, "Runtime error 006 at "));
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

// A sysop who owns kor.cfg but not its directory (run as nobody: root passes
// every permission check). Where the file may be written it is rewritten in
// place, keeping its inode, owner, mode and links; where it may not, the
// save ends with run-time error 13 and leaves it.
TEST(UnixTool, ReadOnlyDirectoryAsNobody)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    const struct {
        const char* name;
        uid_t owner;
        int code;
    } cases[] = {
        {"owned by nobody", Nobody, 0},
        {"owned by root", 0, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;  // root's, 0755 below: nobody may enter but not write
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        const fs::path cfg = dir.Path() / "kor.cfg";
        const std::string old = "tempdir=c:\\old\r\n";
        WriteFile(cfg, old);
        ASSERT_EQ(::chown(cfg.c_str(), c.owner, c.owner == 0 ? 0 : NoGroup), 0);
        ASSERT_EQ(::chmod(cfg.c_str(), c.owner == 0 ? 0644 : 0640), 0);
        ASSERT_EQ(::link(cfg.c_str(), (dir.Path() / "kor.lnk").c_str()), 0);
        struct stat before {};
        ASSERT_EQ(::stat(cfg.c_str(), &before), 0);

        TmuxSession t(dir.Path(), "setpriv --reuid=nobody --regid=nogroup --clear-groups " + Binary);
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        Key(t, "Enter", "Global Options");
        ASSERT_TRUE(t.WaitFor("c:\\old"));
        Type(t, "c:\\new");
        LeaveGlobalOptions(t);
        t.Keys("Escape");
        ASSERT_TRUE(BarOn(t, 14, "Exit"));
        t.Keys("Enter");
        ASSERT_EQ(t.WaitExit(), c.code);

        const std::string saved = ReadFile(cfg);
        if (c.code == 0) {
            EXPECT_NE(saved.find("\r\ntempdir=c:\\new\r\n"), std::string::npos) << saved;
        } else {
            EXPECT_TRUE(Printed(t, "Runtime error 013 at "));
            EXPECT_EQ(saved, old);
        }
        EXPECT_EQ(ReadFile(dir.Path() / "kor.lnk"), saved);
        struct stat after {};
        ASSERT_EQ(::stat(cfg.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2) << "kor.cfg and kor.lnk only";
    }
}
