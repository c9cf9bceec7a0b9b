// The verbs for scripts: --print, --check and --set, in process, on a
// kor.cfg in a scratch directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "platform/edit_lock.h"
#include "shell/verbs.h"
#include "tests/unit/config_test_support.h"

namespace {

namespace fs = std::filesystem;
using config_test::CrLf;
using config_test::DirNames;
using config_test::ReadFile;
using config_test::TestData;
using config_test::WriteFile;

const fs::path Source = ZAZIZE_SOURCE_DIR;

// The samples: the demo, the test data and the fuzz corpus of the reader.
std::vector<fs::path> Samples()
{
    std::vector<fs::path> files = {Source / "examples/demo/kor.cfg", Source / "tests/data/full.kor.cfg",
                                   Source / "tests/data/presets.kor.cfg"};
    for (const auto& e : fs::directory_iterator(Source / "tests/fuzz/corpus_config")) files.push_back(e.path());
    return files;
}

struct FileState {
    std::string bytes;
    ino_t inode = 0;
    long long mtimeNs = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

FileState StateOf(const char* name)
{
    struct stat st {};
    if (::stat(name, &st) != 0) return {};
    return {ReadFile(name), st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// What " Exit (Save) " writes right after the start, as the screen does it.
std::string SavedByTheScreen()
{
    ResetSettings();
    LoadConfig();
    WriteConfigFile();
    return ReadFile("kor.cfg");
}

class Verbs : public ::testing::Test {
protected:
    void TearDown() override { InjectedSaveFailure = {}; }
    config_test::TempCwd tmp;
};

}  // namespace

TEST_F(Verbs, PrintIsWhatExitSaveWritesAndWritesNothing)
{
    for (const fs::path& sample : Samples()) {
        SCOPED_TRACE(sample.filename().string());
        const std::string original = ReadFile(sample);
        WriteFile("kor.cfg", original);
        const FileState before = StateOf("kor.cfg");
        const VerbResult r = RunVerb(Verb::Print);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(StateOf("kor.cfg") == before) << "kor.cfg untouched";
        EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
        EXPECT_EQ(r.out, SavedByTheScreen());
    }
}

TEST_F(Verbs, PrintWithoutKorCfgIsThePresetsFile)
{
    const VerbResult r = RunVerb(Verb::Print);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, TestData("presets.kor.cfg"));
    EXPECT_TRUE(DirNames(".").empty());
}

TEST_F(Verbs, CheckTellsEachLineASaveDropsOrChanges)
{
    std::vector<std::string> fullList;
    for (int i = 1; i <= 51; ++i) fullList.push_back("dirfile=d" + std::to_string(i));
    std::string fullListText;
    for (const std::string& l : fullList) fullListText += l + "\r\n";

    const struct {
        std::string text;
        std::string report;  // empty: nothing to report
    } cases[] = {
        {CrLf({"tempdir=c:\\a", "frob=1"}), "kor.cfg:2: unknown key 'frob': a save drops this line\n"},
        {CrLf({"tempdir=c:\\a", "Keep this note"}), "kor.cfg:2: not a setting (no key and \"=\"): a save drops this line\n"},
        {CrLf({"  = 5"}), "kor.cfg:1: not a setting (no key and \"=\"): a save drops this line\n"},
        {CrLf({"logfile=" + std::string(247, 'a') + std::string(45, 'b')}),
         "kor.cfg:1: longer than 255 characters: the last 45 ('bbbbbbbbbbbbbbbbbbbbbbbb...') are cut\n"},
        {CrLf({"redirect_ext=abcdefghijkl"}), "kor.cfg:1: redirect_ext: cut to 10 characters: 'abcdefghij'\n"},
        {CrLf({"zipx.define=0,PK"}), "kor.cfg:1: zipx.define: cut to 3 characters: 'ZIP'\n"},
        {fullListText, "kor.cfg:51: dirfile: the list is full (50 entries): a save drops this line\n"},
        {CrLf({"use4dos=yes"}), "kor.cfg:1: use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE\n"},
        {CrLf({"mode50=no"}), "kor.cfg:1: mode50: 'no' is neither TRUE nor FALSE: read as TRUE\n"},
        {CrLf({"bbbsregnum=12abc"}), "kor.cfg:1: bbbsregnum: '12abc' is not a number: read as 0\n"},
        {CrLf({"bbbsregnum=70000"}), "kor.cfg:1: bbbsregnum: '70000' is out of range: read as 4464\n"},
        {CrLf({"tempdir=c:\\a", "bueddir=c:\\b", "TEMPDIR=c:\\c"}),
         "kor.cfg:1: tempdir: set again on line 3, which wins\n"},
        {CrLf({"zip.name=Zip", "zip.define=0,PK"}),
         "kor.cfg:1: zip.name: no file type 'zip' is defined above: a save drops this line\n"},
        {CrLf({"nuke_lookfor=x", "nuke_name=Bad"}),
         "kor.cfg:1: nuke_lookfor: no nuke_name above: a save drops this line\n"},
        {CrLf({"loglevel=nukewhich, basics, nukehow"}), "kor.cfg:1: loglevel: ' basics' matches nothing: a save drops it\n"},
        {CrLf({"nuke_name=Bad", "nuke_action=erase,moveto c:\\bad"}),
         "kor.cfg:2: nuke_action: erase gives way to moveto: a save drops it\n"},
        {CrLf({"nuke_name=Bad", "nuke_action=give_credits 2 3"}),
         "kor.cfg:2: nuke_action: 'give_credits 2 3' is not a number: read as 0\n"},
        {CrLf({"zip.define=0,PK", "zip.desc=3"}), "kor.cfg:2: zip.desc: '3' has no comma: a save drops it\n"},
        {CrLf({"zip.define=0,PK", "zip.desc=3,0"}),
         "kor.cfg:2: zip.desc: length 0 is not above 0: a save drops this line\n"},
        {CrLf({"zip.define=5,"}), "kor.cfg:1: zip.define: an offset without recognition bytes: a save drops the offset\n"},
        {CrLf({"nuke_name=", "nuke_lookfor=x"}),
         "kor.cfg:1: nuke_name: empty: a save drops the method with its lines\n"
         "kor.cfg:2: nuke_lookfor: the nuke method of line 1 has no name: a save drops it with its lines\n"},
        {CrLf({"tempdir=c:\\a"}) + "\x1a" + "old text\r\n",
         "kor.cfg:2: text after the end-of-file mark (Ctrl-Z) is not read: a save drops it\n"},
        // Kept as written: the case of keys, spaces, a repeated equal value,
        // a lone Ctrl-Z at the end, the writer's own boxes and blank lines.
        {CrLf({"TEMPDIR = c:\\a ", "tempdir=c:\\a", "", "   ", "use4dos=true"}) + "\x1a", ""},
        {ReadFile(Source / "examples/demo/kor.cfg"), ""},
        {TestData("presets.kor.cfg"), ""},
        // Written by the program from a method the form gave both erase and
        // moveto: the next load keeps moveto only.
        {TestData("full.kor.cfg"), "kor.cfg:84: nuke_action: erase gives way to moveto: a save drops it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        WriteFile("kor.cfg", c.text);
        const VerbResult r = RunVerb(Verb::Check);
        EXPECT_EQ(r.out, c.report);
        EXPECT_EQ(r.status, c.report.empty() ? 0 : ExitStatus::CheckFound);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFile("kor.cfg"), c.text) << "nothing written";
    }
}

// The line a save changes, each on its own number and no other: the line
// whose value is lost rather than the one that wins over it, every line of
// an entry a save leaves out, values the save writes otherwise, control
// characters, and numbers counted by LF as grep -n counts them.
TEST_F(Verbs, CheckNamesEveryChangedLineOnItsOwnNumberAndNoOther)
{
    const std::string m200(200, 'm');
    const std::string x60(60, 'x');
    const std::string r243(243, 'r');
    const struct {
        std::string text;
        std::string report;
    } cases[] = {
        // An erase that a later line's moveto overrides: the erase's line.
        {CrLf({"nuke_name=X", "nuke_action=erase", "nuke_action=moveto c:\\y"}),
         "kor.cfg:2: nuke_action: erase gives way to the moveto of line 3: a save drops it\n"},
        // A composed nuke_action past 255 characters: the line whose piece
        // the next load cuts, not the nuke_name line.
        {CrLf({"nuke_name=X", "nuke_action=moveto c:\\" + m200 + ",notify_user", "nuke_action=external " + x60}),
         "kor.cfg:3: nuke_action: a save writes the method's actions as a line of 305 characters, and the next "
         "load cuts external '" + x60 + "' from it\n"},
        // A recycle_bin that a save gives its backslash; the 256-character
        // line that a save writes for a 243-character one comes back as it
        // stands (only its backslash is cut, and the load puts it back).
        {CrLf({"recycle_bin=c:\\kor\\recycle"}),
         "kor.cfg:1: recycle_bin: a save writes it with a backslash at the end: 'c:\\kor\\recycle\\'\n"},
        {CrLf({"recycle_bin=" + r243}),
         "kor.cfg:1: recycle_bin: a save writes it with a backslash at the end: '" + r243 + "\\'\n"},
        {CrLf({"recycle_bin=" + r243 + "\\"}), ""},
        {CrLf({"recycle_bin=c:\\kor\\recycle\\"}), ""},
        // Two .desc lines of length 0: both dropped; a .desc that sets
        // nothing but the presets loses nothing.
        {CrLf({"zip.define=0,PK", "zip.desc=5,0", "zip.desc=5,0"}),
         "kor.cfg:2: zip.desc: length 0 is not above 0: a save drops this line\n"
         "kor.cfg:3: zip.desc: length 0 is not above 0: a save drops this line\n"},
        {CrLf({"zip.define=0,PK", "zip.desc=,0"}), ""},
        // Extensions that differ only by an accented capital: the save
        // writes both in small letters and the next load merges them.
        {CrLf({"a\x90.define=0,PK", "a\x90.name=One", "a\x82.define=1,XX", "a\x82.name=Two", "a\x82.predesc=p"}),
         // (the test runs in the C locale: code page 437 as it stands)
         "kor.cfg:1: a\x90.define: extension 'A\x90' comes back from the next load as 'A\x82'\n"
         "kor.cfg:2: a\x90.name: name 'One' comes back from the next load as 'Two'\n"
         "kor.cfg:4: a\x82.name: the next load gives this line to the file type of line 1, whose extension a "
         "save writes the same\n"
         "kor.cfg:5: a\x82.predesc: the next load gives this line to the file type of line 1, whose extension "
         "a save writes the same\n"},
        // Every line of an entry a save leaves out.
        {CrLf({".define=0,PK", ".name=Foo", ".expand.dos=x", "nuke_name=", "nuke_action=erase", "nuke_lookfor=q",
               "tempdir=c:\\t"}),
         "kor.cfg:1: .define: no extension before the dot: a save drops the file type with its lines\n"
         "kor.cfg:2: .name: the file type of line 1 has no extension: a save drops it with its lines\n"
         "kor.cfg:3: .expand.dos: the file type of line 1 has no extension: a save drops it with its lines\n"
         "kor.cfg:4: nuke_name: empty: a save drops the method with its lines\n"
         "kor.cfg:5: nuke_action: the nuke method of line 4 has no name: a save drops it with its lines\n"
         "kor.cfg:6: nuke_lookfor: the nuke method of line 4 has no name: a save drops it with its lines\n"},
        // A value set again: the lines whose value is lost, not those whose
        // value the winner repeats.
        {CrLf({"tempdir=A", "tempdir=B", "tempdir=A"}), "kor.cfg:2: tempdir: set again on line 3, which wins\n"},
        // Line numbers as grep -n counts them: CR CR LF ends one line, and
        // a lone CR inside a line begins none.
        {"tempdir=a\r\r\nfrob=1\r\nlogfile=b\rbad=2\r\nzzz=3\r\n",
         "kor.cfg:2: unknown key 'frob': a save drops this line\n"
         "kor.cfg:3: unknown key 'bad': a save drops this line\n"
         "kor.cfg:4: unknown key 'zzz': a save drops this line\n"},
        {"note\nfrob=1\r\n", "kor.cfg:1: not a setting (no key and \"=\"): a save drops this line\n"
                             "kor.cfg:2: unknown key 'frob': a save drops this line\n"},
        // A control character in a value, which the screen never lets in.
        {CrLf({"tempdir=/a\x1b]0;x\x07" "b"}),
         "kor.cfg:1: tempdir: holds the control character 0x1B, which the screen does not let into a value\n"},
        {CrLf({"logfile=a\tb"}),
         "kor.cfg:1: logfile: holds the control character 0x09, which the screen does not let into a value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        WriteFile("kor.cfg", c.text);
        const VerbResult r = RunVerb(Verb::Check);
        EXPECT_EQ(r.out, c.report);
        EXPECT_EQ(r.status, c.report.empty() ? 0 : ExitStatus::CheckFound);
        EXPECT_EQ(r.err, "");
    }
}

// --check tells each finding as it reads when given somewhere to tell it.
TEST_F(Verbs, CheckTellsItsFindingsAsItReads)
{
    WriteFile("kor.cfg", CrLf({"frob=1", "tempdir=c:\\a", "bogus=2"}));
    std::vector<std::string> told;
    const VerbResult r = RunVerb(Verb::Check, {}, {}, false, [&told](std::string_view text) { told.emplace_back(text); });
    EXPECT_EQ(r.status, ExitStatus::CheckFound);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(told, (std::vector<std::string>{"kor.cfg:1: unknown key 'frob': a save drops this line\n",
                                              "kor.cfg:3: unknown key 'bogus': a save drops this line\n"}));
}

TEST_F(Verbs, CheckIsQuietOnAFileTheProgramWrote)
{
    WriteFile("kor.cfg", ReadFile(Source / "examples/demo/kor.cfg") + CrLf({"strange line", "use4dos=maybe"}));
    ASSERT_EQ(RunVerb(Verb::Check).status, ExitStatus::CheckFound);
    SavedByTheScreen();
    const VerbResult r = RunVerb(Verb::Check);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(Verbs, CheckWithoutKorCfgSaysSoAndFindsNothing)
{
    const VerbResult r = RunVerb(Verb::Check);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no kor.cfg in "), std::string::npos) << r.err;
    EXPECT_TRUE(DirNames(".").empty());
}

// Each kind of key: the line lands in the saved file as the screen would
// write it; the same LINEs again change nothing and write nothing.
TEST_F(Verbs, SetEachKindOfKeyThenTheSameAgainIsAlreadySo)
{
    const struct {
        std::vector<std::string> lines;
        std::string written;  // a run of lines the saved file holds
    } cases[] = {
        {{"tempdir=/var/kor/tmp"}, "tempdir=/var/kor/tmp\r\n"},
        {{"bbbsregnum=300"}, "bbbsregnum=300\r\n"},
        {{"use4dos=true"}, "use4dos=TRUE\r\n"},
        {{"mode50=false"}, "mode50=FALSE\r\n"},
        {{"loglevel=ReadFiles"}, "basics,readfiles,erasefiles\r\n"},
        {{"dirfile=/BBS/FILEDIRG.002"}, "dirfile=/bbs/filedirg.002\r\n"},
        {{"arj.define=0,`\xEA", "arj.name=Arj archive"}, "arj.define=0,`\xEA\r\narj.name=Arj archive\r\n"},
        {{"nuke_name=Bad", "nuke_action=erase,dizit", "nuke_lookfor=bad file"},
         "nuke_name=Bad\r\nnuke_action=erase,dizit,\r\nnuke_lookfor=bad file\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        WriteFile("kor.cfg", ReadFile(Source / "examples/demo/kor.cfg"));
        VerbResult r = RunVerb(Verb::Set, c.lines);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        const std::string saved = ReadFile("kor.cfg");
        EXPECT_NE(saved.find(c.written), std::string::npos) << saved;
        EXPECT_EQ(saved, SavedByTheScreen()) << "laid out as the screen saves";
        EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});

        const FileState before = StateOf("kor.cfg");
        r = RunVerb(Verb::Set, c.lines);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "zazize: kor.cfg already says so: not written\n");
        r = RunVerb(Verb::Set, c.lines, {}, /*detailedExitcodes=*/true);
        EXPECT_EQ(r.status, ExitStatus::Unchanged) << r.err;
        EXPECT_EQ(r.err, "zazize: kor.cfg already says so: not written\n");
        EXPECT_TRUE(StateOf("kor.cfg") == before) << "not written again";
    }
}

// A dirfile, a .define or a nuke_name LINE names its entry: one already in
// the list is used, not added twice.
TEST_F(Verbs, SetListLinesNameTheirEntry)
{
    WriteFile("kor.cfg", CrLf({"dirfile=c:\\bbs\\filedirg.001", "nuke_name=Bad", "nuke_lookfor=old", "nuke_name=Worse",
                               "zip.define=0,PK", "zip.name=Zip", "arj.define="}));
    VerbResult r = RunVerb(Verb::Set, {"dirfile=C:\\BBS\\FILEDIRG.001"}, {}, true);
    EXPECT_EQ(r.status, ExitStatus::Unchanged) << r.err;

    r = RunVerb(Verb::Set, {"nuke_name=Bad", "nuke_lookfor=new", "zip.define=2,PKZ", "dirfile=c:\\bbs\\filedirg.002"});
    ASSERT_EQ(r.status, 0) << r.err;
    ResetSettings();
    ASSERT_TRUE(LoadConfig());
    ASSERT_EQ(Settings.NukeMethods.Count(), 2);
    EXPECT_EQ(Settings.NukeMethods[1].lookfor.View(), "new");
    EXPECT_EQ(Settings.NukeMethods[2].lookfor.View(), "");
    ASSERT_EQ(Settings.FileTypes.Count(), 2);
    EXPECT_EQ(Settings.FileTypes[1].recognition_offset.View(), "2");
    EXPECT_EQ(Settings.FileTypes[1].recognition_bytes.View(), "PKZ");
    EXPECT_EQ(Settings.FileTypes[1].name.View(), "Zip");
    ASSERT_EQ(Settings.DirFiles.Count(), 2);
    EXPECT_EQ(Settings.DirFiles[2].path.View(), "c:\\bbs\\filedirg.002");
}

TEST_F(Verbs, SetRefusesALineThatWouldBeDroppedOrCutAndWritesNothing)
{
    const std::string original = CrLf({"tempdir=c:\\a", "A note of my own", "zip.define=0,PK"});
    const struct {
        std::vector<std::string> lines;
        std::string message;  // the first line of standard error
    } cases[] = {
        {{"frob=1"}, "zazize: --set 'frob=1': unknown key 'frob': a save drops this line"},
        {{"no equals sign"}, "zazize: --set 'no equals sign': not a setting (no key and \"=\"): a save drops this line"},
        {{"use4dos=yes"}, "zazize: --set 'use4dos=yes': use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE"},
        {{"redirect_ext=abcdefghijkl"},
         "zazize: --set 'redirect_ext=abcdefghijkl': redirect_ext: cut to 10 characters: 'abcdefghij'"},
        {{"dirfile=" + std::string(51, 'd')},
         "zazize: --set 'dirfile=" + std::string(51, 'd') + "': dirfile: cut to 50 characters: '" +
             std::string(50, 'd') + "'"},
        {{"dirfile="}, "zazize: --set 'dirfile=': dirfile: empty: a save drops this line"},
        {{"bbbsregnum=70000"}, "zazize: --set 'bbbsregnum=70000': bbbsregnum: '70000' is out of range: read as 4464"},
        {{"bbbsregnum=many"}, "zazize: --set 'bbbsregnum=many': bbbsregnum: 'many' is not a number: read as 0"},
        {{"loglevel=basic"}, "zazize: --set 'loglevel=basic': loglevel: 'basic' matches nothing: a save drops it"},
        {{"arj.name=Arj"}, "zazize: --set 'arj.name=Arj': arj.name: no file type 'arj' is defined above: a save drops "
                           "this line"},
        {{"nuke_lookfor=x"}, "zazize: --set 'nuke_lookfor=x': nuke_lookfor: no nuke_name LINE before it names the "
                             "method"},
        {{"zip.desc=0,-1"}, "zazize: --set 'zip.desc=0,-1': zip.desc: length -1 is not above 0: a save drops this line"},
        {{"tempdir=c:\\x", "tempdir=c:\\y"}, "zazize: --set 'tempdir=c:\\x': tempdir: set again on 'tempdir=c:\\y', "
                                             "which wins"},
        {{"logfile=" + std::string(250, 'l')},
         "zazize: --set 'logfile=" + std::string(250, 'l') + "': longer than 255 characters: the last 3 ('lll') are cut"},
        {{"tempdir=ok", "logfile=two\nlines"}, "zazize: --set 'logfile=two\\nlines': a LINE holds no line break or "
                                               "end-of-file mark"},
        // No control character gets into a value, as none can be typed into
        // the screen's fields; each is named as messages show it.
        {{"tempdir=/a\x1b]0;x\x07" "b"}, "zazize: --set 'tempdir=/a\\x1b]0;x\\x07b': holds the control characters \\x1b, "
                                   "\\x07, which no value takes"},
        {{"logfile=a\tb\tc"}, "zazize: --set 'logfile=a\\tb\\tc': holds the control characters \\t, which no value "
                              "takes"},
        // A tab in a key is shown as a tab.
        {{"temp\tdir=x"}, "zazize: --set 'temp\\tdir=x': holds the control characters \\t, which no value takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back().substr(0, 40));
        WriteFile("kor.cfg", original);
        const FileState before = StateOf("kor.cfg");
        const VerbResult r = RunVerb(Verb::Set, c.lines);
        EXPECT_EQ(r.status, ExitStatus::Usage);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(StateOf("kor.cfg") == before) << "kor.cfg byte-identical and not rewritten";
        EXPECT_EQ(DirNames("."), std::set<std::string>{"kor.cfg"});
    }
}

// A LINE is refused for what a save does to that LINE only: lossy lines
// already in the file are told, and refuse nothing; a LINE whose entry is
// never written is refused, not taken as already so.
TEST_F(Verbs, SetRefusesALineOnlyForWhatHappensToIt)
{
    const std::string longBin = "recycle_bin=" + std::string(243, 'r');
    const std::string longAction = "nuke_action=moveto " + std::string(200, 'm') + ",external " + std::string(40, 'e');
    const struct {
        std::vector<std::string> file;
        std::vector<std::string> lines;
        int status;
        std::string err;      // a line standard error holds
        std::string written;  // a run of lines the saved file holds; empty: nothing written
    } cases[] = {
        // Switching a method from erase to moveto.
        {{"nuke_name=X", "nuke_action=erase"}, {"nuke_name=X", "nuke_action=moveto c:\\x"}, 0, "",
         "nuke_name=X\r\nnuke_action=moveto c:\\x,\r\n"},
        // The LINE's own erase given way to its own moveto is refused.
        {{"nuke_name=X"}, {"nuke_name=X", "nuke_action=erase,moveto c:\\x"}, ExitStatus::Usage,
         "zazize: --set 'nuke_action=erase,moveto c:\\x': nuke_action: erase gives way to moveto: a save drops it\n",
         ""},
        // Lossy lines in the file refuse no harmless LINE.
        {{longBin}, {"tempdir=/t"}, 0, "", "tempdir=/t\r\n"},
        {{"nuke_name=N", longAction}, {"tempdir=/t"}, 0, "", "tempdir=/t\r\n"},
        {{"nuke_name=N", longAction, "frob=1"}, {"bbbsregnum=7"}, 0, "zazize: kor.cfg:3: unknown key 'frob': a save drops this line\n",
         "bbbsregnum=7\r\n"},
        // A control character in the file's own line is shown escaped.
        {{"temp\tdir=x"}, {"tempdir=/t"}, 0, "zazize: kor.cfg:1: unknown key 'temp\\tdir': a save drops this line\n",
         "tempdir=/t\r\n"},
        // A LINE whose entry a save leaves out.
        {{".define=0,XX"}, {".name=Foo"}, ExitStatus::Usage,
         "zazize: --set '.name=Foo': .name: its file type has no extension: a save drops it with its lines\n", ""},
        {{"nuke_name=", "nuke_lookfor=old"}, {"nuke_name=", "nuke_lookfor=new"}, ExitStatus::Usage,
         "zazize: --set 'nuke_lookfor=new': nuke_lookfor: its nuke method has no name: a save drops it with its lines\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        std::string text;
        for (const std::string& l : c.file) text += l + "\r\n";
        WriteFile("kor.cfg", text);
        const FileState before = StateOf("kor.cfg");
        const VerbResult r = RunVerb(Verb::Set, c.lines, {}, true);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.written.empty()) {
            EXPECT_TRUE(StateOf("kor.cfg") == before) << "nothing written";
        } else {
            EXPECT_EQ(r.err.find("--set"), std::string::npos) << r.err;
            EXPECT_NE(ReadFile("kor.cfg").find(c.written), std::string::npos) << ReadFile("kor.cfg");
        }
    }
}

TEST_F(Verbs, SetSaysWhatTheSaveDropsBeforeSaving)
{
    WriteFile("kor.cfg", CrLf({"tempdir=c:\\a", "A note of my own", "frob=1"}));
    const VerbResult r = RunVerb(Verb::Set, {"tempdir=c:\\b"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "zazize: kor.cfg:2: not a setting (no key and \"=\"): a save drops this line\n"
              "zazize: kor.cfg:3: unknown key 'frob': a save drops this line\n");
    EXPECT_EQ(ReadFile("kor.cfg"), SavedByTheScreen());
    EXPECT_NE(ReadFile("kor.cfg").find("tempdir=c:\\b\r\n"), std::string::npos);
}

TEST_F(Verbs, SetWithoutKorCfgWritesOneEvenWithThePresetsValue)
{
    const VerbResult r = RunVerb(Verb::Set, {"mode50=TRUE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zazize: kor.cfg created\n");
    EXPECT_EQ(ReadFile("kor.cfg"), TestData("presets.kor.cfg"));
}

// The verbs that write wait for no other editor; the ones that only read
// go on while the screen edits.
TEST_F(Verbs, WritingVerbsWaitForNoOtherEditorReadingVerbsDoNot)
{
    WriteFile("kor.cfg", CrLf({"tempdir=c:\\a", "note"}));
    const FileState before = StateOf("kor.cfg");
    const EditLock other("kor.cfg");
    ASSERT_EQ(other.Status(), EditLock::State::Held);
    VerbResult r = RunVerb(Verb::Print);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tempdir=c:\\a\r\n"), std::string::npos);
    r = RunVerb(Verb::Check);
    EXPECT_EQ(r.status, ExitStatus::CheckFound) << r.err;
    EXPECT_EQ(r.out, "kor.cfg:2: not a setting (no key and \"=\"): a save drops this line\n");
    for (const Verb verb : {Verb::Set, Verb::Migrate}) {
        r = RunVerb(verb, {"tempdir=c:\\b"}, (Source / "examples/bbbs").string());
        EXPECT_EQ(r.status, ExitStatus::Busy);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is already being edited"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(StateOf("kor.cfg") == before);
}

namespace {

// Whether a process waits for a lock on the file: the kernel lists a
// waiter with "->" before its lock's type.
bool SomeoneWaitsFor(const char* name)
{
    struct stat st {};
    if (::stat(name, &st) != 0) return false;
    char id[64];
    std::snprintf(id, sizeof id, ":%lu ", static_cast<unsigned long>(st.st_ino));
    const std::string locks = ReadFile("/proc/locks");
    std::size_t start = 0;
    while (start < locks.size()) {
        const std::size_t end = std::min(locks.find('\n', start), locks.size());
        const std::string line = locks.substr(start, end - start);
        if (line.find("->") != std::string::npos && line.find(id) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000; ++i) {  // up to a minute, for a loaded machine
        if (condition()) return true;
        ::usleep(20000);
    }
    return false;
}

// Runs a verb in a child process; its standard output comes back through
// the pipe when it ends.
pid_t RunVerbInChild(Verb verb, int& outFd, const std::vector<std::string>& lines = {})
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const VerbResult r = RunVerb(verb, lines);
        const std::string all = r.out + r.err;
        (void)!::write(fds[1], all.data(), all.size());
        ::_exit(r.status);
    }
    ::close(fds[1]);
    outFd = fds[0];
    return child;
}

std::string ReadAllFrom(int fd)
{
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

}  // namespace

// A hard-linked kor.cfg is rewritten in place: a reader waits while the
// rewrite is half done, and the rewrite waits while a reader reads.
TEST_F(Verbs, AReaderNeverSeesAKorCfgRewrittenInPlaceHalfDone)
{
    const std::string oldText = ReadFile(Source / "examples/demo/kor.cfg");
    WriteFile("kor.cfg", oldText);
    ASSERT_EQ(::link("kor.cfg", "twin.cfg"), 0);
    const std::string newText = SavedByTheScreen();  // written in place: the link stays
    ASSERT_EQ(StateOf("kor.cfg").inode, StateOf("twin.cfg").inode);

    {
        // Half a file, under the rewrite's lock: --print waits for the rest.
        const int fd = ::open("kor.cfg", O_RDWR);
        ASSERT_GE(fd, 0);
        auto rewrite = std::make_unique<ContentLock>(fd, ContentLock::Mode::Rewrite);
        ASSERT_TRUE(rewrite->Held());
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        const std::string full = newText + CrLf({"bbbsregnum=77"});
        ASSERT_EQ(::pwrite(fd, full.data(), full.size() / 2, 0), static_cast<ssize_t>(full.size() / 2));
        int out = -1;
        const pid_t child = RunVerbInChild(Verb::Print, out);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(WaitUntil([] { return SomeoneWaitsFor("kor.cfg"); })) << "--print waits";
        const std::size_t rest = full.size() - full.size() / 2;
        ASSERT_EQ(::pwrite(fd, full.data() + full.size() / 2, rest, static_cast<off_t>(full.size() / 2)),
                  static_cast<ssize_t>(rest));
        rewrite.reset();
        const std::string printed = ReadAllFrom(out);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(printed.find("bbbsregnum=77\r\n"), std::string::npos) << "the whole file was read";
        ::close(fd);
    }
    {
        // A reader in the middle of its read: --set's rewrite waits for it.
        const int fd = ::open("kor.cfg", O_RDONLY);
        ASSERT_GE(fd, 0);
        const std::string before = ReadFile("kor.cfg");
        auto reading = std::make_unique<ContentLock>(fd, ContentLock::Mode::Read);
        ASSERT_TRUE(reading->Held());
        int out = -1;
        const pid_t child = RunVerbInChild(Verb::Set, out, {"tempdir=c:\\rewritten"});
        ASSERT_GT(child, 0);
        EXPECT_TRUE(WaitUntil([] { return SomeoneWaitsFor("kor.cfg"); })) << "--set waits";
        EXPECT_EQ(ReadFile("kor.cfg"), before) << "not a byte written while the reader reads";
        reading.reset();
        ReadAllFrom(out);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadFile("twin.cfg").find("tempdir=c:\\rewritten\r\n"), std::string::npos);
        ::close(fd);
    }
}

// A directory that refuses the new file: kor.cfg is rewritten in place as
// the screen's save does; without a kor.cfg to rewrite the run-time error
// exit's number is the status.
TEST_F(Verbs, SetInADirectoryThatRefusesNewFiles)
{
    WriteFile("kor.cfg", CrLf({"tempdir=c:\\a"}));
    const FileState before = StateOf("kor.cfg");
    InjectedSaveFailure = {SaveStep::Create, EACCES};
    VerbResult r = RunVerb(Verb::Set, {"tempdir=c:\\b"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(StateOf("kor.cfg").inode, before.inode);
    EXPECT_NE(ReadFile("kor.cfg").find("tempdir=c:\\b\r\n"), std::string::npos);

    fs::remove("kor.cfg");
    r = RunVerb(Verb::Set, {"tempdir=c:\\b"});
    EXPECT_EQ(r.status, EACCES);
    EXPECT_EQ(r.err.rfind("zazize: Runtime error 013 at ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(kor.cfg: Permission denied)"), std::string::npos) << r.err;
    EXPECT_TRUE(DirNames(".").empty());
}

TEST_F(Verbs, AKorCfgThatCannotBeReadEndsEveryVerbWithItsErrorNumber)
{
    fs::create_directory("kor.cfg");  // there, but no file to read
    for (const Verb verb : {Verb::Print, Verb::Check, Verb::Set, Verb::Migrate}) {
        const VerbResult r = RunVerb(verb, {"tempdir=c:\\b"}, (Source / "examples/bbbs").string());
        EXPECT_EQ(r.status, EISDIR);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zazize: Runtime error 021 at ", 0), 0u) << r.err;
    }
    EXPECT_TRUE(fs::is_directory("kor.cfg"));
}

// --migrate: the migration's work on the sample installation, the counts of
// the status box printed, then the save; the same again changes nothing;
// a directory without external.bbb, or one too long to be typed in the
// path box, changes nothing.
TEST_F(Verbs, MigrateTakesTheSampleInstallationOverAndTellsTheCounts)
{
    // A relative path: the migration lower-cases the path it stores, and the
    // checkout's own path may hold capitals.
    fs::copy(Source / "examples/bbbs", "bbbs", fs::copy_options::recursive);
    const std::string bbbs = "./bbbs";  // a path of this machine: joined with "/"
    WriteFile("kor.cfg", ReadFile(Source / "examples/demo/kor.cfg"));

    VerbResult r = RunVerb(Verb::Migrate, {}, bbbs);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Archivers; New    : 2\n           Updated: 3\nDirFiles;  New    : 2\n");
    EXPECT_EQ(r.err, "");
    const std::string saved = ReadFile("kor.cfg");
    EXPECT_NE(saved.find("\r\ndirfile=" + bbbs + "/filedirg.001\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\ndirfile=" + bbbs + "/filedirc.001\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nuserfile=" + bbbs + "/main/bbbsusr.dat\r\n"), std::string::npos) << saved;
    EXPECT_EQ(DirNames("."), (std::set<std::string>{"bbbs", "kor.cfg"}));

    const FileState after = StateOf("kor.cfg");
    r = RunVerb(Verb::Migrate, {}, bbbs + "/", true);
    EXPECT_EQ(r.status, ExitStatus::Unchanged);
    EXPECT_EQ(r.err, "zazize: kor.cfg already says so: not written\n");
    EXPECT_EQ(r.out, "Archivers; New    : 0\n           Updated: 5\nDirFiles;  New    : 0\n");
    EXPECT_TRUE(StateOf("kor.cfg") == after) << "not written again";

    const struct {
        std::string dir;
        int status;
        std::string err;
    } refused[] = {
        {"/nonexistent", ExitStatus::NoExternalBbb,
         "zazize: --migrate '/nonexistent': Could not find external.bbb in specified path.. (looked for "
         "/nonexistent/external.bbb)\n"},
        {"bbbs/main", ExitStatus::NoExternalBbb,
         "zazize: --migrate 'bbbs/main': Could not find external.bbb in specified path.. (looked for " +
             tmp.Dir().string() + "/bbbs/main/external.bbb)\n"},
        // A DOS path on a drive without a map: where it looked, and how to
        // map the drive.
        {"c:\\bbbs", ExitStatus::NoExternalBbb,
         "zazize: --migrate 'c:\\bbbs': Could not find external.bbb in specified path.. (looked for " +
             tmp.Dir().string() + "/c:/bbbs/external.bbb; DOS drive C: is not mapped: --drive C=DIR maps it to a "
             "directory of this machine)\n"},
        {"/" + std::string(255, 'b'), ExitStatus::Usage,
         "zazize: --migrate '/" + std::string(255, 'b') + "': longer than the 255 characters the migration takes\n"},
        {"bbbs\x1a", ExitStatus::Usage,
         "zazize: --migrate 'bbbs\\x1a': not a BBBS directory that can be typed in the migration\n"},
    };
    for (const auto& c : refused) {
        r = RunVerb(Verb::Migrate, {}, c.dir);
        EXPECT_EQ(r.status, c.status) << c.dir;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(StateOf("kor.cfg") == after) << c.dir;
    }
}
