// The program as a Unix tool: its options and directory argument, one
// editor at a time, odd files under the name kor.cfg, and a directory the
// sysop may not write to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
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
// elsewhere. before (shell words) comes before the program: variables, or a
// command that runs it.
Ran RunWithoutTerminal(const fs::path& cwd, const std::string& args, const fs::path& outputs,
                       const std::string& before = "")
{
    const fs::path out = outputs / "out";
    const fs::path err = outputs / "err";
    const std::string status = RunCommand("cd " + ShellQuote(cwd.string()) + " && " + before + " " +
                                          ShellQuote(Binary) + " " + args + " </dev/null >" +
                                          ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) +
                                          "; echo $?");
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

const std::string UsageLine = "Usage: zazize [OPTION]... [VERB] [[--] DIRECTORY]";
const std::string Malformed = " (LETTER=DIRECTORY, as C=/srv/dos/c)";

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
        std::string before = "";       // variables before the program
    } cases[] = {
        {"--help", 0, "HELP", {}},
        {"-h", 0, "HELP", {}},
        {"sub --help", 0, "HELP", {}},
        {"--version", 0, std::string("zazize ") + ZAZIZE_VERSION + "\n", {}},
        {"-V", 0, std::string("zazize ") + ZAZIZE_VERSION + "\n", {}},
        {"--bogus", 64, "", {"zazize: unknown option '--bogus'", UsageLine}},
        {"-x sub", 64, "", {"zazize: unknown option '-x'", UsageLine}},
        {"sub other", 64, "", {"zazize: one DIRECTORY only: 'other' is a second argument", UsageLine}},
        {"missing", 64, "", {"zazize: cannot work in directory 'missing': No such file or directory"}},
        {"plain", 64, "", {"zazize: cannot work in directory 'plain': Not a directory"}},
        {"-- --help", 64, "", {"zazize: cannot work in directory '--help': No such file or directory"}},
        {"--set", 64, "", {"zazize: --set needs at least one LINE, such as tempdir=/var/kor/tmp", UsageLine}},
        {"--print --check", 64, "", {"zazize: one verb at a time: '--check' after another", UsageLine}},
        {"--check missing", 64, "", {"zazize: cannot work in directory 'missing': No such file or directory"}},
        // A good DIRECTORY, but no terminal: the program refuses as it does
        // without arguments, and writes nothing there either.
        {"sub", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
        {"-- sub", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
        {"", 1, "", {"zazize: the screen and keyboard must be a terminal"}},
        // Drive mappings: a malformed one is a usage error that names it,
        // from the command line or from the environment; good ones pass.
        {"--drive C:/srv sub", 64, "", {"zazize: malformed drive mapping 'C:/srv'" + Malformed, UsageLine}},
        {"sub --drive", 64, "", {"zazize: option '--drive' needs a drive mapping LETTER=DIRECTORY", UsageLine}},
        {"", 64, "", {"zazize: ZAZIZE_DRIVES: malformed drive mapping 'D'" + Malformed, UsageLine},
         "ZAZIZE_DRIVES='C=/srv/c;D'"},
        {"--drive C=/srv/c", 64, "", {"zazize: ZAZIZE_DRIVES: malformed drive mapping 'D'" + Malformed, UsageLine},
         "ZAZIZE_DRIVES='D'"},
        {"--help", 0, "HELP", {}, "ZAZIZE_DRIVES='D'"},
        {"--drive C=/srv/c --drive=d=rel sub", 1, "", {"zazize: the screen and keyboard must be a terminal"},
         "ZAZIZE_DRIVES='C=/x;;E=/y;'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + " zazize " + c.args);
        const auto before = Snapshot(work.Path());
        const Ran r = RunWithoutTerminal(work.Path(), c.args, outputs.Path(), c.before);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out == "HELP" ? help : c.out);
        const auto errLines = Lines(r.err);
        ASSERT_EQ(errLines.size(), c.err.size()) << r.err;
        for (std::size_t i = 0; i < errLines.size(); ++i) EXPECT_EQ(errLines[i], c.err[i]);
        EXPECT_EQ(Snapshot(work.Path()), before) << "nothing is written";
    }
    EXPECT_EQ(Lines(help).front(), UsageLine);
    for (const char* part : {"kor.cfg", "DIRECTORY", "ZAZIZE_COLORS", "NO_COLOR", "COLORTERM", "TERM", "LANG",
                             "--drive", "ZAZIZE_DRIVES", "man zazize"})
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
    ASSERT_EQ(second.WaitExit(), 75);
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
// start nor is replaced by Exit (Save), which fails as for a kor.cfg that
// cannot be read: told at start-up and on Exit (Save).
TEST(UnixTool, KorCfgThatIsANamedPipe)
{
    ScratchDir dir;
    const fs::path pipe = dir.Path() / "kor.cfg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("kor.cfg: No such device or address"));
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");  // the presets: every path empty
    EXPECT_NE(t.Line(5).find("TempDir   : [" + std::string(46, '.') + "]"), std::string::npos) << t.Line(5);
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("kor.cfg: No such device or address"));
    t.Keys("Space");
    ASSERT_TRUE(Gone(t, "No such device"));
    QuitWithoutSaving(t);
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

// A sysop who owns kor.cfg but not its directory (run as nobody: root passes
// every permission check). Where the file may be written it is rewritten in
// place, keeping its inode, owner, mode and links. Where it may not, the
// start-up says so, the save fails with the error in a box and the program
// goes on with the edit; once the file is given to the sysop in another
// terminal, the same Exit (Save) rewrites it.
TEST(UnixTool, ReadOnlyDirectoryAsNobody)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    const struct {
        const char* name;
        uid_t owner;
        bool refused;
    } cases[] = {
        {"owned by nobody", Nobody, false},
        {"owned by root", 0, true},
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
        if (c.refused) {
            ASSERT_TRUE(t.WaitFor("kor.cfg: Permission denied"));
            ASSERT_TRUE(t.WaitFor("Changes cannot be saved: Exit (Save) fails until this is mended."));
            t.Keys("Space");
            ASSERT_TRUE(Gone(t, "Permission denied"));
        }
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        Key(t, "Enter", "Global Options");
        ASSERT_TRUE(t.WaitFor("c:\\old"));
        Type(t, "c:\\new");
        LeaveGlobalOptions(t);
        t.Keys("Escape");
        ASSERT_TRUE(BarOn(t, 14, "Exit"));
        t.Keys("Enter");
        if (c.refused) {
            ASSERT_TRUE(t.WaitFor("kor.cfg: Permission denied"));
            EXPECT_TRUE(t.WaitFor("Not saved: kor.cfg is as it was, and every edit is still here."));
            EXPECT_EQ(ReadFile(cfg), old);
            t.Keys("Space");
            ASSERT_TRUE(Gone(t, "Permission denied"));
            ASSERT_TRUE(BarOn(t, 14, "Exit"));
            // Mended in another terminal: the file is given to the sysop.
            ASSERT_EQ(::chown(cfg.c_str(), Nobody, NoGroup), 0);
            ASSERT_EQ(::stat(cfg.c_str(), &before), 0);
            t.Keys("Enter");
        }
        ASSERT_EQ(t.WaitExit(), 0);
        EXPECT_FALSE(Printed(t, "Runtime error"));

        const std::string saved = ReadFile(cfg);
        EXPECT_NE(saved.find("\r\ntempdir=c:\\new\r\n"), std::string::npos) << saved;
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

namespace {

// In the Global Options form, the TempDir that shows replaced by another,
// back in the main menu.
void ReplaceTempDir(const TmuxSession& t, const std::string& shown, const std::string& typed)
{
    Key(t, "Enter", "Global Options");
    ASSERT_TRUE(t.WaitFor(shown));
    Type(t, typed);
    LeaveGlobalOptions(t);
}

// The message of an editor refused because another has the kor.cfg.
std::string BusyMessage(const fs::path& dir, int pid)
{
    return "zazize: kor.cfg in " + dir.string() + " is already being edited by process " + std::to_string(pid) +
           "\n";
}

}  // namespace

// One kor.cfg reached from two directories, through a symbolic link: the
// editor in either directory keeps out the one in the other, whichever came
// first. A link to a kor.cfg not yet there does the same with the editor of
// the directory where the save would create it.
TEST(UnixTool, OneEditorOfAKorCfgReachedThroughALink)
{
    ScratchDir work;
    ScratchDir outputs;
    const fs::path s1 = work.Path() / "s1", s2 = work.Path() / "s2", s3 = work.Path() / "s3",
                   s4 = work.Path() / "s4";
    for (const fs::path& d : {s1, s2, s3, s4}) fs::create_directory(d);
    WriteFile(s1 / "kor.cfg", "tempdir=c:\\first\r\n");
    fs::create_symlink("../s1/kor.cfg", s2 / "kor.cfg");
    fs::create_symlink("../s3/kor.cfg", s4 / "kor.cfg");  // s3 has none yet

    const struct {
        fs::path first, second;
    } cases[] = {{s1, s2}, {s2, s1}, {s3, s4}, {s4, s3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.filename().string() + " then " + c.second.filename().string());
        TmuxSession first(c.first, Binary);
        ASSERT_TRUE(first.WaitFor("Main Menu"));
        const Ran second = RunWithoutTerminal(c.second, "", outputs.Path());
        EXPECT_EQ(second.code, 75);
        EXPECT_EQ(second.err, BusyMessage(c.second, first.Pid()));
        QuitWithoutSaving(first);
    }

    // The second editor's save through the link would have replaced the
    // first's; now one saves, and the link still leads to its text.
    TmuxSession t(s2, Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ReplaceTempDir(t, "c:\\first", "c:\\second");
    SaveAndExit(t);
    EXPECT_TRUE(fs::is_symlink(s2 / "kor.cfg"));
    EXPECT_NE(ReadFile(s1 / "kor.cfg").find("\r\ntempdir=c:\\second\r\n"), std::string::npos);
}

// A directory that may be searched and written but not read (mode 311), as
// nobody: the directory cannot be opened to lock it, so kor.cfg itself is
// locked, and a second editor there is refused.
TEST(UnixTool, OneEditorInADirectoryThatCannotBeRead)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
    const std::string AsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
    ScratchDir work;
    ScratchDir outputs;
    ASSERT_EQ(::chmod(work.Path().c_str(), 0755), 0);
    const fs::path dir = work.Path() / "d";
    fs::create_directory(dir);
    WriteFile(dir / "kor.cfg", "tempdir=c:\\first\r\n");
    ASSERT_EQ(::chown((dir / "kor.cfg").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0311), 0);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);

    TmuxSession first(dir, AsNobody + " " + Binary);
    ASSERT_TRUE(first.WaitFor("Main Menu"));
    const Ran second = RunWithoutTerminal(dir, "", outputs.Path(), AsNobody);
    EXPECT_EQ(second.code, 75);
    EXPECT_EQ(second.err, BusyMessage(dir, first.Pid()));

    ReplaceTempDir(first, "c:\\first", "c:\\mine");
    SaveAndExit(first);
    EXPECT_NE(ReadFile(dir / "kor.cfg").find("\r\ntempdir=c:\\mine\r\n"), std::string::npos);

    // With the first gone the next one starts.
    TmuxSession third(dir, AsNobody + " " + Binary);
    ASSERT_TRUE(third.WaitFor("Main Menu"));
    QuitWithoutSaving(third);
}

// A kor.cfg with a second name in another directory: the save writes the
// file itself, so the editor started there reads the new text.
TEST(UnixTool, HardLinkedKorCfgSavedAndReadThroughItsOtherName)
{
    ScratchDir work;
    const fs::path one = work.Path() / "one", other = work.Path() / "other";
    fs::create_directory(one);
    fs::create_directory(other);
    WriteFile(one / "kor.cfg", "tempdir=c:\\old\r\n");
    ASSERT_EQ(::link((one / "kor.cfg").c_str(), (other / "kor.cfg").c_str()), 0);

    TmuxSession t(one, Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ReplaceTempDir(t, "c:\\old", "c:\\new");
    SaveAndExit(t);

    struct stat a {}, b {};
    ASSERT_EQ(::stat((one / "kor.cfg").c_str(), &a), 0);
    ASSERT_EQ(::stat((other / "kor.cfg").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    TmuxSession there(other, Binary);
    ASSERT_TRUE(there.WaitFor("Main Menu"));
    Key(there, "Enter", "Global Options");
    EXPECT_TRUE(there.WaitFor("c:\\new"));
    there.Keys("Escape");
    ASSERT_TRUE(Gone(there, "Global Options"));
    QuitWithoutSaving(there);
    EXPECT_EQ(std::distance(fs::directory_iterator(one), {}), 1);
}

// In a terminal whose type cannot be used: the message says what is wrong
// (TERM not set is not "unknown terminal type ''") and the program ends
// with 1 without touching the terminal.
TEST(UnixTool, TerminalTypeUnsetOrUnknownIsTold)
{
    struct Case {
        const char* env;
        std::string message;
    };
    const Case cases[] = {
        {"env -u TERM", "zazize: TERM is not set: set it to this terminal's type (xterm-256color, say)"},
        {"env TERM=", "zazize: TERM is not set: set it to this terminal's type (xterm-256color, say)"},
        {"env TERM=no-such-terminal", "zazize: unknown terminal type 'no-such-terminal'"},
        // A TERM holding a title-setting sequence is shown, not obeyed.
        {"env TERM=\"$(printf 'x\\033]0;y\\007')\"", "zazize: unknown terminal type 'x\\x1b]0;y\\x07'"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        TmuxSession t(dir.Path(), std::string(c.env) + " " + ShellQuote(Binary), "xterm-256color", 120, 25);
        EXPECT_EQ(t.WaitExit(), 1) << c.env;
        std::vector<std::string> shown;
        for (const auto& line : t.ScreenWithHistory())
            if (!line.empty() && line.rfind("Pane is dead", 0) != 0) shown.push_back(line);
        EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.env;
        EXPECT_EQ(t.Format("#{alternate_on}"), "0") << c.env;
    }
}

// --print writes what " Exit (Save) " then writes through the screen, for a
// few samples, and nothing else is written meanwhile.
TEST(UnixTool, PrintIsWhatTheScreenSaves)
{
    for (const char* sample : {"examples/demo/kor.cfg", "tests/data/full.kor.cfg", "tests/fuzz/corpus_config/nuke.cfg"}) {
        SCOPED_TRACE(sample);
        ScratchDir dir;
        ScratchDir outputs;
        WriteFile(dir.Path() / "kor.cfg", ReadFile(SourceDir / sample));
        const auto before = Snapshot(dir.Path());
        const Ran printed = RunWithoutTerminal(dir.Path(), "--print", outputs.Path());
        EXPECT_EQ(printed.code, 0);
        EXPECT_EQ(printed.err, "");
        EXPECT_EQ(Snapshot(dir.Path()), before) << "--print writes nothing";

        TmuxSession t(dir.Path(), Binary);
        PastTheStartUpBox(t);
        t.Keys("Escape");
        ASSERT_TRUE(BarOn(t, 14, "Exit"));
        t.Keys("Enter");
        ASSERT_EQ(t.WaitExit(), 0);
        EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), printed.out);
    }
}

// Starts zazize with a verb and its argument in the directory, without a
// terminal and with its output thrown away. The child's pid, or -1.
pid_t StartVerbQuietly(const fs::path& dir, const char* verb, const char* argument = nullptr)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execl(Binary.c_str(), Binary.c_str(), verb, argument, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The peak resident memory (KB) and the exit status of zazize --check in a
// directory, its output thrown away.
std::pair<long, int> CheckPeakMemory(const fs::path& dir)
{
    const pid_t pid = StartVerbQuietly(dir, "--check");
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {-1, -1};
    return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// --check tells its findings as it reads: its memory is the same for a file
// of 1 MB and one of 64 MB where every other line is one a save drops.
TEST(UnixTool, CheckMemoryDoesNotGrowWithTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory for a while";
#endif
    std::string chunk;
    for (int i = 0; i < 2000; ++i)
        chunk += "tempdir=c:\\temp\r\nmy note " + std::to_string(i) + "\r\nunknown_" + std::to_string(i) +
                 "=x\r\nuse4dos=yes\r\nzip.define=0,PK\r\nzip.name=Zip\r\n";
    ScratchDir small;
    ScratchDir large;
    std::string bytes;
    while (bytes.size() < (1u << 20)) bytes += chunk;
    WriteFile(small.Path() / "kor.cfg", bytes);
    {
        std::ofstream f(large.Path() / "kor.cfg", std::ios::binary);
        for (std::size_t written = 0; written < (64u << 20); written += bytes.size()) f << bytes;
    }
    const auto [smallPeak, smallStatus] = CheckPeakMemory(small.Path());
    const auto [largePeak, largeStatus] = CheckPeakMemory(large.Path());
    EXPECT_EQ(smallStatus, 80);
    EXPECT_EQ(largeStatus, 80);
    ASSERT_GT(smallPeak, 0);
    EXPECT_LT(largePeak - smallPeak, 8 * 1024) << "KB more for 64 MB than for 1 MB";
}

// The verbs from a shell script: the statuses it can tell apart, the
// messages on standard error, and the lock the screen holds.
TEST(UnixTool, VerbsForScripts)
{
    ScratchDir work;
    ScratchDir outputs;
    fs::create_directory(work.Path() / "kor dir");
    const fs::path cfg = work.Path() / "kor dir" / "kor.cfg";
    WriteFile(cfg, "tempdir=c:\\a\r\nmy note\r\nuse4dos=yes\r\n");

    Ran r = RunWithoutTerminal(work.Path(), "--check 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 80);
    EXPECT_EQ(r.out, "kor.cfg:2: not a setting (no key and \"=\"): a save drops this line\n"
                     "kor.cfg:3: use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE\n");
    EXPECT_EQ(r.err, "");

    r = RunWithoutTerminal(work.Path(), "--set use4dos=maybe -- 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(Lines(r.err), std::vector<std::string>{"zazize: --set 'use4dos=maybe': use4dos: 'maybe' is neither "
                                                     "TRUE nor FALSE: read as FALSE"});
    EXPECT_EQ(ReadFile(cfg), "tempdir=c:\\a\r\nmy note\r\nuse4dos=yes\r\n");

    r = RunWithoutTerminal(work.Path(), "--set use4dos=TRUE tempdir=/var/kor/tmp 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                                "zazize: kor.cfg:2: not a setting (no key and \"=\"): a save drops this line",
                                "zazize: kor.cfg:3: use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE"}));
    const std::string saved = ReadFile(cfg);
    EXPECT_NE(saved.find("\r\ntempdir=/var/kor/tmp\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nuse4dos=TRUE\r\n"), std::string::npos);

    r = RunWithoutTerminal(work.Path(), "--set use4dos=TRUE 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "zazize: kor.cfg already says so: not written\n");
    r = RunWithoutTerminal(work.Path(), "--detailed-exitcodes --set use4dos=TRUE 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 81);
    EXPECT_EQ(r.err, "zazize: kor.cfg already says so: not written\n");
    r = RunWithoutTerminal(work.Path(), "--check 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(cfg), saved);

    // While the screen edits the file, the verbs that read go on and the
    // ones that write are refused at once.
    TmuxSession t(work.Path() / "kor dir", Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");  // in the middle of an edit
    r = RunWithoutTerminal(work.Path(), "--print 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, saved);
    r = RunWithoutTerminal(work.Path(), "--check 'kor dir'", outputs.Path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    LeaveGlobalOptions(t);
    for (const char* verb : {"--set tempdir=x", "--migrate bbbs"}) {
        SCOPED_TRACE(verb);
        r = RunWithoutTerminal(work.Path(), std::string(verb) + " 'kor dir'", outputs.Path());
        EXPECT_EQ(r.code, 75);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("is already being edited by process " + std::to_string(t.Pid())), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(ReadFile(cfg), saved);
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Up");
    ASSERT_TRUE(BarOn(t, 13, "Quit"));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
}

// A provisioning script under "set -e", run twice: the second run finds
// every kor.cfg already so, says so, and goes through to its end; asked for
// it, the status tells the two runs apart.
TEST(UnixTool, AProvisioningScriptRunsTwiceUnderSetE)
{
    ScratchDir work;
    ScratchDir outputs;
    fs::copy(SourceDir / "examples/bbbs", work.Path() / "bbbs", fs::copy_options::recursive);
    const std::string script = "set -e\n"
                               "for node in node1 node2; do\n"
                               "  mkdir -p prov/$node\n"
                               "  zazize --set tempdir=/var/kor/tmp use4dos=TRUE prov/$node\n"
                               "  zazize --set 'nuke_name=Bad' 'nuke_action=moveto c:\\bad' prov/$node\n"
                               "  zazize --drive C=bbbs --migrate 'c:\\' prov/$node >/dev/null\n"
                               "done\n"
                               "echo provisioned\n";
    WriteFile(work.Path() / "provision.sh", script);
    const auto run = [&] {
        Ran r;
        const fs::path out = outputs.Path() / "out", err = outputs.Path() / "err";
        r.code = std::stoi(RunCommand("cd " + ShellQuote(work.Path().string()) +
                                      " && PATH=" + ShellQuote(fs::path(Binary).parent_path().string()) +
                                      ":\"$PATH\" bash provision.sh </dev/null >" + ShellQuote(out.string()) + " 2>" +
                                      ShellQuote(err.string()) + "; echo $?"));
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    };
    Ran r = run();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "provisioned\n");
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"zazize: kor.cfg created", "zazize: kor.cfg created"}));
    const std::string saved = ReadFile(work.Path() / "prov/node2/kor.cfg");
    EXPECT_NE(saved.find("\r\nnuke_action=moveto c:\\bad,\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nuserfile=c:\\main\\bbbsusr.dat\r\n"), std::string::npos) << saved;

    const auto before = Snapshot(work.Path() / "prov");
    r = run();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "provisioned\n");
    EXPECT_EQ(Lines(r.err), std::vector<std::string>(6, "zazize: kor.cfg already says so: not written"));
    EXPECT_EQ(Snapshot(work.Path() / "prov"), before) << "nothing written the second time";

    // With --detailed-exitcodes the first unchanged file stops the script.
    WriteFile(work.Path() / "provision.sh",
              "set -e\nzazize --detailed-exitcodes --set use4dos=TRUE prov/node1\necho not reached\n");
    r = run();
    EXPECT_EQ(r.code, 81);
    EXPECT_EQ(r.out, "");
}

// --migrate runs the migration's own work: from the same kor.cfg and BBBS
// installation it saves what the migration through the screen and
// " Exit (Save) " save, byte for byte, with a relative BBBS directory (taken
// from the DIRECTORY) and with DOS paths through the drive map.
TEST(UnixTool, MigrateSavesWhatTheMigrationThroughTheScreenSaves)
{
    ScratchDir outputs;
    const fs::path source = SourceDir / "examples";
    // A DOS path is read as DOS reads it, from the drive's root and never
    // above it, and stored as it was searched.
    for (const std::string typed : {"bbbs", "c:\\bbbs", "c:\\..\\x\\..\\bbbs", "C:BBBS"}) {
        const bool dos = typed != "bbbs";
        SCOPED_TRACE(typed);
        ScratchDir screen, verb;
        for (const ScratchDir* d : {&screen, &verb}) {
            fs::copy(source / "bbbs", d->Path() / "bbbs", fs::copy_options::recursive);
            fs::copy_file(source / "demo/kor.cfg", d->Path() / "kor.cfg");
        }
        // Korvane's drive C is the directory of each kor.cfg.
        const auto drive = [&](const ScratchDir& d) {
            return dos ? " --drive " + ShellQuote("C=" + d.Path().string()) : std::string();
        };

        TmuxSession t(screen.Path(), ShellQuote(Binary) + drive(screen));
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        OpenMigration(t);
        t.Text(typed);
        ASSERT_TRUE(t.WaitFor(typed));
        Key(t, "Enter", "Migrate Status");
        t.Keys("Space");
        ASSERT_TRUE(Gone(t, "Migrate Status"));
        SaveAndExit(t);

        // From elsewhere, with the directory as the argument.
        const Ran r = RunWithoutTerminal(
            outputs.Path(), drive(verb) + " --migrate " + ShellQuote(typed) + " " + ShellQuote(verb.Path().string()),
            outputs.Path());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "Archivers; New    : 2\n           Updated: 3\nDirFiles;  New    : 2\n");
        EXPECT_EQ(r.err, "");
        const std::string saved = ReadFile(screen.Path() / "kor.cfg");
        EXPECT_NE(saved.find(dos ? "\r\ndirfile=c:\\bbbs\\filedirg.001\r\n" : "\r\ndirfile=bbbs\\filedirg.001\r\n"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(verb.Path() / "kor.cfg"), saved);
    }
}

namespace {

// The names in the directory that a save gives its new kor.cfg while it is
// written.
int SaveLeftovers(const fs::path& dir)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".kor.cfg.", 0) == 0) ++n;
    return n;
}

// Runs zazize --set LINE in the directory, without a terminal; with a signal,
// sends it after the delay. The wait status.
int SetKilled(const fs::path& dir, const std::string& line, int signo, std::chrono::microseconds delay)
{
    const pid_t pid = StartVerbQuietly(dir, "--set", line.c_str());
    if (signo != 0) {
        const auto until = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, signo);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

// --set killed at random moments of its run, the save among them: kor.cfg is
// always whole, the old text or the new; a hang-up, terminate or interrupt
// leaves no new file beside it, and what a SIGKILL left goes with the next
// run that takes the lock.
TEST(UnixTool, SetKilledDuringItsSaveLeavesNoCopies)
{
    ScratchDir dir;
    ScratchDir twin;  // where each new text is made, unkilled
    const fs::path cfg = dir.Path() / "kor.cfg";
    std::filesystem::copy_file(fs::path(ZAZIZE_SOURCE_DIR) / "tests" / "data" / "full.kor.cfg", cfg);
    // How long a run takes here, to kill within it.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(SetKilled(dir.Path(), "tempdir=c:\\measure" + std::to_string(i), 0, {}), 0);
    const auto run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> when(0, static_cast<long>(run.count() * 5 / 4));
    const int signals[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT};
    std::string current = ReadFile(cfg);
    int replaced = 0, killedFirst = 0;
    for (int i = 0; i < 80; ++i) {
        const std::string line = "tempdir=c:\\k" + std::to_string(i);
        WriteFile(twin.Path() / "kor.cfg", current);
        ASSERT_EQ(SetKilled(twin.Path(), line, 0, {}), 0);
        const std::string next = ReadFile(twin.Path() / "kor.cfg");

        const int signo = signals[i % 4];
        const int leftBefore = SaveLeftovers(dir.Path());
        const int status = SetKilled(dir.Path(), line, signo, std::chrono::microseconds(when(random)));
        SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(signo));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signo);
            ++killedFirst;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        const std::string now = ReadFile(cfg);
        ASSERT_TRUE(now == current || now == next) << "kor.cfg neither old nor new";
        if (now == next && now != current) ++replaced;
        current = now;
        if (signo != SIGKILL) {
            EXPECT_LE(SaveLeftovers(dir.Path()), leftBefore);
        }
    }
    EXPECT_GT(killedFirst, 0);
    EXPECT_GT(replaced, 0);
    // A normal save: nothing left beside kor.cfg, which holds the new text.
    ASSERT_EQ(SetKilled(dir.Path(), "tempdir=c:\\last", 0, {}), 0);
    EXPECT_EQ(SaveLeftovers(dir.Path()), 0);
    EXPECT_NE(ReadFile(cfg).find("\r\ntempdir=c:\\last\r\n"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

// The editor killed right after Enter on " Exit (Save) " (a hang-up, a
// terminate, a SIGKILL): kor.cfg is the old text or the new, a caught
// signal leaves no new file beside it, and the next editor removes what a
// SIGKILL left and saves.
TEST(UnixTool, EditorKilledDuringItsSaveLeavesNoCopies)
{
    ScratchDir dir;
    const fs::path cfg = dir.Path() / "kor.cfg";
    const std::string old = "tempdir=c:\\old\r\n";
    WriteFile(cfg, old);
    const std::string fresh = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " + ShellQuote(Binary) +
                                         " --print");
    ASSERT_NE(fresh.find("\r\ntempdir=c:\\old\r\n"), std::string::npos);

    std::mt19937 random(54321);
    std::uniform_int_distribution<int> when(0, 30000);
    const int signals[] = {SIGHUP, SIGTERM, SIGKILL};
    for (int i = 0; i < 12; ++i) {
        const int signo = signals[i % 3];
        SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(signo));
        WriteFile(cfg, old);
        const int leftBefore = SaveLeftovers(dir.Path());
        TmuxSession t(dir.Path(), Binary);
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        const int pid = t.Pid();
        ASSERT_GT(pid, 0);
        t.Keys("Escape");
        ASSERT_TRUE(BarOn(t, 14, "Exit"));
        t.Keys("Enter");
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(when(random));
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, signo);
        const auto status = t.WaitExit();
        ASSERT_TRUE(status == 0 || status == 128 + signo) << *status;
        const std::string now = ReadFile(cfg);
        ASSERT_TRUE(now == old || now == fresh) << "kor.cfg neither old nor new";
        if (signo != SIGKILL) {
            EXPECT_LE(SaveLeftovers(dir.Path()), leftBefore);
        }
    }
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_EQ(SaveLeftovers(dir.Path()), 0) << "removed when the lock was taken";
    SaveAndExit(t);
    EXPECT_EQ(ReadFile(cfg), fresh);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}
