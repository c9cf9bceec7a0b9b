// Reading kor.cfg: lines of the file and the Settings they give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "config_test_support.h"

namespace {

using config_test::CrLf;
using config_test::ExpectSameSettings;
using config_test::ReadFile;
using config_test::RunErrorCode;
using config_test::TempCwd;
using config_test::WriteFile;

// One reader test: a label for the trace, the kor.cfg text, and a function that turns a preset
// record into the Settings that text must give.
struct ReaderCase {
    const char* what;
    std::string text;
    std::function<void(SettingsRecord&)> expect;  // applied to the presets
};

// For each case it builds the expected record from SettingsRecord{} plus the case's changes,
// resets the global Settings, reads the text and compares whole records, so any field the text
// changes but the case does not mention fails.
void RunCases(const std::vector<ReaderCase>& cases)
{
    // One record is allocated once and reused, being overwritten with presets before each case.
    auto want = std::make_unique<SettingsRecord>();
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        *want = SettingsRecord{};
        c.expect(*want);
        // ResetSettings must give the same presets as SettingsRecord{}, or every case would differ
        // before its text is read.
        ResetSettings();
        ApplyConfigText(c.text);
        ExpectSameSettings(*want, Settings);
    }
}

// Settings is global, so the fixture resets it before and after each test to keep values from
// passing between tests.
class ConfigReader : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

TEST_F(ConfigReader, KeysAndValues)
{
    // The key matches in any case and only its first word counts. Spaces are trimmed from both
    // ends of key and value, but tabs are not. bbbsregnum wraps to 16 bits: 70000 - 65536 = 4464,
    // and -1 gives 65535. "$10" is hexadecimal, 16, and "12abc" gives 0, replacing the 5 before
    // it. redirect_ext keeps its first 10 bytes. recycle_bin gains a final backslash, even at 243
    // characters.
    RunCases({
        {"case-insensitive key, spaces around key and value", CrLf({" TEMPDIR = c:\\temp "}),
         [](SettingsRecord& s) { s.tempdir = "c:\\temp"; }},
        {"a second equals sign is part of the value", CrLf({"logfile=c:\\log=x.log"}),
         [](SettingsRecord& s) { s.logfile = "c:\\log=x.log"; }},
        {"only the first word of the key counts", CrLf({"bueddir and more words=c:\\bued"}),
         [](SettingsRecord& s) { s.bueddir = "c:\\bued"; }},
        {"long runs of spaces around the key", CrLf({std::string(40, ' ') + "Tempdir" + std::string(40, ' ') + "x y=c:\\t"}),
         [](SettingsRecord& s) { s.tempdir = "c:\\t"; }},
        {"a long first word that is no key", CrLf({std::string(100, '#') + " tempdir=c:\\t", std::string(100, 'k') + "=v"}),
         [](SettingsRecord&) {}},
        {"spaces inside the value stay, a tab is a character", CrLf({"colorfile=\ta  b\t"}),
         [](SettingsRecord& s) { s.colorfile = "\ta  b\t"; }},
        {"no equals sign, empty key, unknown key", CrLf({"tempdir c:\\temp", "=c:\\x", "tempdirx=1", "temp dir=2"}),
         [](SettingsRecord&) {}},
        {"the last of a repeated key counts", CrLf({"userfile=a", "userfile=b", "userfile="}),
         [](SettingsRecord&) {}},
        {"every text key", CrLf({"tempdir=1", "bueddir=2", "logfile=3", "userfile=4", "recycle_bin=5\\",
                                 "nuke_msg_file=6", "colorfile=7", "commentfile=8", "redirect_ext=9"}),
         [](SettingsRecord& s) {
             s.tempdir = "1";
             s.bueddir = "2";
             s.logfile = "3";
             s.userfile = "4";
             // This value already ends in a backslash, so none is added.
             s.recycle_bin = "5\\";
             s.nuke_msg_file = "6";
             s.colorfile = "7";
             s.commentfile = "8";
             s.redirect_ext = "9";
         }},
        {"redirect_ext keeps 10 bytes", CrLf({"redirect_ext=123456789012"}),
         [](SettingsRecord& s) { s.redirect_ext = "1234567890"; }},
        {"recycle_bin gets its backslash", CrLf({"recycle_bin=c:\\recycle"}),
         [](SettingsRecord& s) { s.recycle_bin = "c:\\recycle\\"; }},
        {"recycle_bin with its backslash stays", CrLf({"recycle_bin=c:\\recycle\\"}),
         [](SettingsRecord& s) { s.recycle_bin = "c:\\recycle\\"; }},
        {"a full recycle_bin stays", CrLf({"recycle_bin=" + std::string(243, 'r')}),
         [](SettingsRecord& s) { s.recycle_bin = std::string(243, 'r') + "\\"; }},
        {"bbbsregnum 70000", CrLf({"bbbsregnum=70000"}), [](SettingsRecord& s) { s.bbbsregnum = 4464; }},
        {"bbbsregnum -1", CrLf({"bbbsregnum=-1"}), [](SettingsRecord& s) { s.bbbsregnum = 65535; }},
        {"bbbsregnum $10", CrLf({"bbbsregnum=$10"}), [](SettingsRecord& s) { s.bbbsregnum = 16; }},
        {"bbbsregnum 12abc", CrLf({"bbbsregnum=5", "bbbsregnum=12abc"}), [](SettingsRecord& s) { s.bbbsregnum = 0; }},
    });
}

TEST_F(ConfigReader, Toggles)
{
    using Field = bool SettingsRecord::*;
    const struct {
        const char* key;
        Field field;
    } falseOnly[] = {
        {"bbbs333", &SettingsRecord::bbbs333},
        {"bbbs333_10", &SettingsRecord::bbbs333_10},
        {"mode50", &SettingsRecord::mode50},
        {"strip_crlf_diz", &SettingsRecord::strip_crlf_diz},
        {"strip_hi_diz", &SettingsRecord::strip_hi_diz},
        {"strip_multi_space", &SettingsRecord::strip_multi_space},
        {"show_ext_output", &SettingsRecord::show_ext_output},
        {"use_area_description", &SettingsRecord::use_area_description},
    };
    // The keys in falseOnly become false only for FALSE in any case with its spaces trimmed, and
    // true for anything else, even "". use4dos is the reverse: only TRUE gives true.
    const struct {
        const char* value;
        bool falseOnlyGives;
        bool use4dosGives;
    } values[] = {
        {"TRUE", true, true},  {"true", true, true},    {"FALSE", false, false}, {"false", false, false},
        {" False ", false, false}, {"", true, false},   {"no", true, false},     {"yes", true, false},
        {"FALSE x", true, false}, {"TRUEISH", true, false},
    };
    for (const auto& v : values) {
        for (const auto& k : falseOnly) {
            SCOPED_TRACE(std::string(k.key) + "=" + v.value);
            // Each value is read from both starting states, so a key that left its field untouched
            // would fail on one of them.
            for (bool start : {false, true}) {
                ResetSettings();
                Settings.*k.field = start;
                ApplyConfigText(CrLf({std::string(k.key) + "=" + v.value}));
                EXPECT_EQ(Settings.*k.field, v.falseOnlyGives);
            }
        }
        SCOPED_TRACE(std::string("use4dos=") + v.value);
        for (bool start : {false, true}) {
            ResetSettings();
            Settings.use4dos = start;
            // The upper-case USE4DOS checks that the key matches in any case here too.
            ApplyConfigText(CrLf({std::string("USE4DOS=") + v.value}));
            EXPECT_EQ(Settings.use4dos, v.use4dosGives);
        }
    }
}

TEST_F(ConfigReader, LogLevel)
{
    using F = LogFlag;
    // Flags are a comma list whose names match in any case. A piece before a comma keeps its
    // spaces, so "basics " or " basics" there matches no flag. The last piece is trimmed, and
    // empty or unknown pieces are skipped. A second loglevel line adds to the first.
    const struct {
        std::string text;
        std::vector<F> flags;
    } cases[] = {
        {CrLf({"loglevel=nukewhich, basics, nukehow"}), {F::NukeWhich, F::NukeHow}},  // " basics" matches nothing
        {CrLf({"loglevel=basics ,nukehow"}), {F::NukeHow}},
        {CrLf({"loglevel=  basics  "}), {F::Basics}},
        {CrLf({"LOGLEVEL=NukeWhich,ERASEFILES"}), {F::NukeWhich, F::EraseFiles}},
        {CrLf({"loglevel=movefiles,,readdesc,"}), {F::MoveFiles, F::ReadDesc}},
        {CrLf({"loglevel=savearea,bogus,readfiles, "}), {F::SaveArea, F::ReadFiles}},
        {CrLf({"loglevel=readareas", "loglevel=editdesci,editdescii"}), {F::ReadAreas, F::EditDescI, F::EditDescII}},
        {CrLf({"loglevel=editdesc", "loglevel=", "loglevel=,"}), {}},
        {CrLf({"loglevel=nukewhich,nukehow,basics,movefiles,readdesc,savearea,readfiles,readareas,"
               "editdesci,editdescii,erasefiles"}),
         {F::NukeWhich, F::NukeHow, F::Basics, F::MoveFiles, F::ReadDesc, F::SaveArea, F::ReadFiles,
          F::ReadAreas, F::EditDescI, F::EditDescII, F::EraseFiles}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The expected set is built with Include on a default LogLevel and compared through Bits,
        // which covers every flag in one comparison.
        LogLevel want;
        for (F f : c.flags) want.Include(f);
        ResetSettings();
        ApplyConfigText(c.text);
        EXPECT_EQ(Settings.loglevel.Bits, want.Bits);
    }
}

TEST_F(ConfigReader, NukeMethods)
{
    RunCases({
        {"moveto then erase", CrLf({"nuke_name=M", "nuke_action=moveto c:\\NUKED,erase"}),
         [](SettingsRecord& s) {
             // moveto is lower-cased, and when a method asks for both erase and moveto, only
             // moveto is kept, in either order.
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "M";
             m->moveto = "c:\\nuked";
         }},
        {"erase then moveto", CrLf({"nuke_name=M", "nuke_action=erase,moveto c:\\NUKED"}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "M";
             m->moveto = "c:\\nuked";
         }},
        {"every action, spaces before the last piece go", CrLf({"nuke_name= Full  method ",
                                                                "nuke_action=Erase,dizit,notify_user,notify_sysop,"
                                                                "remove_credits 2,give_credits $10,EXTERN Scan.BAT, dizit"}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "Full  method";
             // "EXTERN Scan.BAT" sets external, lower-cased, and the final " dizit" is trimmed
             // because it is the last piece.
             m->erase = m->dizit = m->notify_user = m->notify_sysop = true;
             m->remove_credits = 2;
             // "$10" is hexadecimal, so give_credits is 16.
             m->give_credits = 16;
             m->external = "scan.bat";
         }},
        {"pieces before a comma keep their spaces",
         CrLf({"nuke_name=M", "nuke_action=erase, dizit,notify_user ,notify_sysop "}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "M";
             // Of "erase", " dizit", "notify_user " and "notify_sysop ", only the first matches as
             // written, while the last is trimmed and then matches.
             m->erase = true;
             m->notify_sysop = true;
         }},
        {"credits without exactly one number are 0", CrLf({"nuke_name=M", "nuke_action=remove_credits 5,give_credits 4",
                                                           "nuke_action=remove_credits,give_credits 2 3"}),
         [](SettingsRecord& s) { s.NukeMethods.Add()->name = "M"; }},
        {"moveto and external take one word only", CrLf({"nuke_name=M", "nuke_action=moveto a b,external cmd arg,moveto,external"}),
         [](SettingsRecord& s) { s.NukeMethods.Add()->name = "M"; }},
        {"external with spaces around its word", CrLf({"nuke_name=M", "nuke_action=  external   run.cmd  ,"}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "M";
             m->external = "run.cmd";
         }},
        {"actions add up over lines", CrLf({"nuke_name=M", "nuke_action=dizit", "nuke_action=notify_sysop,"}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             m->name = "M";
             m->dizit = m->notify_sysop = true;
         }},
        {"per-method keys before the first method are ignored",
         CrLf({"nuke_lookfor=x", "nuke_action=erase", "nuke_notify_user_file=u", "nuke_name=First",
               "nuke_lookfor=[BAD]", "nuke_notify_user_file=u.msg", "nuke_notify_sysop_file=s.msg",
               "nuke_add_to_description=Nuked", "nuke_name=", "nuke_lookfor=second"}),
         [](SettingsRecord& s) {
             NukeMethod* m = s.NukeMethods.Add();
             // The nuke_lookfor, nuke_action and nuke_notify_user_file before the first nuke_name
             // are dropped; the later per-method keys go to the latest method.
             m->name = "First";
             m->lookfor = "[BAD]";
             m->notify_user_file = "u.msg";
             m->notify_sysop_file = "s.msg";
             m->add_to_description = "Nuked";
             s.NukeMethods.Add()->lookfor = "second";  // an empty name still begins a method
         }},
    });
}

TEST_F(ConfigReader, DirFiles)
{
    RunCases({
        {"lower-cased, cut to 50, empty kept",
         CrLf({"dirfile=C:\\BBS\\FILEDIRG.1", "DIRFILE=" + std::string(60, 'D'), "dirfile=", "dirfile=\x8E\x99X"}),
         [](SettingsRecord& s) {
             // Paths are lower-cased and cut to 50 characters. An empty dirfile still adds an
             // entry. The lower-casing is not limited to A–Z: the last row expects two bytes above
             // 0x7F to change as well.
             s.DirFiles.Add()->path = "c:\\bbs\\filedirg.1";
             s.DirFiles.Add()->path = std::string(50, 'd');
             s.DirFiles.Add();
             s.DirFiles.Add()->path = "\x84\x94x";
         }},
    });
}

TEST_F(ConfigReader, FileTypes)
{
    RunCases({
        {"define with offset and bytes, then every field",
         CrLf({"zip.define=0,PK", "ZIP.NAME=PKZip", "zip.expand.os2=a", "zip.expand.dos=b", "zip.archive.os2=c",
               "zip.archive.dos=d", "zip.view.os2=e", "zip.view.dos=f", "zip.edit.os2=g", "zip.edit.dos=h",
               "zip.comment.os2=i", "zip.comment.dos=j", "zip.desc=1,45", "zip.predesc=Zip:"}),
         [](SettingsRecord& s) {
             // The extension is the key's part before the first dot, upper-cased. .define splits
             // its value at the first comma into offset and recognition bytes, and .desc splits
             // its value into offset and a number length.
             FileType* t = s.FileTypes.Add();
             t->extension = "ZIP";
             t->recognition_offset = "0";
             t->recognition_bytes = "PK";
             t->name = "PKZip";
             t->expand_os2 = "a";
             t->expand_dos = "b";
             t->archive_os2 = "c";
             t->archive_dos = "d";
             t->view_os2 = "e";
             t->view_dos = "f";
             t->edit_os2 = "g";
             t->edit_dos = "h";
             t->comment_os2 = "i";
             t->comment_dos = "j";
             t->desc_offset = "1";
             t->desc_length = 45;
             t->predesc = "Zip:";
         }},
        {"zipx.define makes ZIP, zipx.name finds nothing", CrLf({"zipx.define=", "zipx.name=Zip"}),
         [](SettingsRecord& s) { s.FileTypes.Add()->extension = "ZIP"; }},
        {"two defines of one extension: later lines go to the first",
         CrLf({"arj.define=", "arj.define=1,xy", "arj.name=Arj"}),
         [](SettingsRecord& s) {
             // Two defines make two ARJ entries, but later ARJ lines reach only the first of them,
             // so the second keeps just its own define.
             FileType* a = s.FileTypes.Add();
             a->extension = "ARJ";
             a->name = "Arj";
             FileType* b = s.FileTypes.Add();
             b->extension = "ARJ";
             b->recognition_offset = "1";
             b->recognition_bytes = "xy";
         }},
        {"lines before the define are ignored", CrLf({"lzh.name=Lzh", "lzh.define=", "lzh.predesc=p"}),
         [](SettingsRecord& s) {
             FileType* t = s.FileTypes.Add();
             t->extension = "LZH";
             t->predesc = "p";
         }},
        {"define without a comma, empty define, commas in the bytes, cuts",
         CrLf({"a.define=0PK", "b.define=", "c.define=123,a,b", "d.define=,bytes" + std::string(30, 'b')}),
         [](SettingsRecord& s) {
             // A define without a comma sets neither field. The offset is cut to 2 characters, so
             // "123" gives "12". The bytes keep every comma after the first and are cut to 20
             // characters: "bytes" plus 15 'b'.
             s.FileTypes.Add()->extension = "A";
             s.FileTypes.Add()->extension = "B";
             FileType* c = s.FileTypes.Add();
             c->extension = "C";
             c->recognition_offset = "12";
             c->recognition_bytes = "a,b";
             FileType* d = s.FileTypes.Add();
             d->extension = "D";
             d->recognition_bytes = "bytes" + std::string(15, 'b');
         }},
        {".desc without a comma is ignored, length read with TextToLong",
         CrLf({"rar.define=", "rar.desc=45", "rar.desc=$1,-3", "rar.predesc=" + std::string(30, 'p'),
               "rar.name=" + std::string(30, 'n'), "rar.edit.dos=" + std::string(100, 'e')}),
         [](SettingsRecord& s) {
             // "45" alone has no comma and is skipped. "$1,-3" keeps "$1" as text and reads -3 as
             // the number. predesc and name are cut to 25 characters, and edit.dos to 90.
             FileType* t = s.FileTypes.Add();
             t->extension = "RAR";
             t->desc_offset = "$1";
             t->desc_length = -3;
             t->predesc = std::string(25, 'p');
             t->name = std::string(25, 'n');
             t->edit_dos = std::string(90, 'e');
         }},
        {"a key with several suffixes sets several fields; .name not with .define",
         CrLf({"gz.define.name=Gz", "gz.expand.dos.archive.os2=both", "gz.predesc.desc=7,8"}),
         [](SettingsRecord& s) {
             // Each suffix in one key sets its field. gz.define.name defines GZ but gives no name,
             // and "Gz" sets no recognition fields because it has no comma.
             FileType* t = s.FileTypes.Add();
             t->extension = "GZ";
             t->expand_dos = "both";
             t->archive_os2 = "both";
             t->predesc = "7,8";
             t->desc_offset = "7";
             t->desc_length = 8;
         }},
        {"only the key's first word; value spaces trimmed", CrLf({"  tar.define   junk = 2 , ustar ", "tar.name =  Tape  archive "}),
         [](SettingsRecord& s) {
             FileType* t = s.FileTypes.Add();
             t->extension = "TAR";
             // Only the ends of the whole value are trimmed, so the spaces around the comma stay:
             // "2 " and " ustar".
             t->recognition_offset = "2 ";
             t->recognition_bytes = " ustar";
             t->name = "Tape  archive";
         }},
    });
}

TEST_F(ConfigReader, FullListsSkipTheLine)
{
    std::string text;
    // Each list gets one entry more than it takes: 51 directory files, 51 file types and 31 nuke
    // methods.
    for (int i = 1; i <= 51; ++i) text += "dirfile=d" + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 51; ++i) text += "e" + std::to_string(i) + ".define=\r\ne" + std::to_string(i) + ".name=n\r\n";
    for (int i = 1; i <= 31; ++i) text += "nuke_name=m" + std::to_string(i) + "\r\nnuke_action=erase\r\nnuke_lookfor=l" + std::to_string(i) + "\r\n";
    ApplyConfigText(text);
    // The lists count from 1, so index 50 is the 50th entry, "d50". The ASSERT keeps the index
    // from being used on a shorter list.
    ASSERT_EQ(Settings.DirFiles.Count(), 50);
    EXPECT_EQ(Settings.DirFiles[50].path.View(), "d50");
    ASSERT_EQ(Settings.FileTypes.Count(), 50);
    EXPECT_EQ(Settings.FileTypes[50].extension.View(), "E50");
    ASSERT_EQ(Settings.NukeMethods.Count(), 30);
    EXPECT_EQ(Settings.NukeMethods[30].name.View(), "m30");
    // The lines of the refused 31st method do not land in the 30th.
    EXPECT_EQ(Settings.NukeMethods[30].lookfor.View(), "l30");
}

TEST_F(ConfigReader, LineEnds)
{
    // 300 characters is longer than the 255-character cut used below.
    const std::string x = std::string(300, 'x');
    RunCases({
        {"CR only", "tempdir=a\rbueddir=b\r", [](SettingsRecord& s) { s.tempdir = "a"; s.bueddir = "b"; }},
        {"CR LF", "tempdir=a\r\nbueddir=b\r\n", [](SettingsRecord& s) { s.tempdir = "a"; s.bueddir = "b"; }},
        {"LF only", "tempdir=a\nbueddir=b\n", [](SettingsRecord& s) { s.tempdir = "a"; s.bueddir = "b"; }},
        {"no line end at the end", "tempdir=a\r\nbueddir=b", [](SettingsRecord& s) { s.tempdir = "a"; s.bueddir = "b"; }},
        {"Ctrl-Z ends the file", "tempdir=a\x1A\r\nbueddir=b\r\n", [](SettingsRecord& s) { s.tempdir = "a"; }},
        {"the 255-character cut", "tempdir=" + x + "\r\nbueddir=b\r\n",
         [](SettingsRecord& s) {
             // The line is cut at 255 characters: "tempdir=" is 8 of them, leaving 255 - 8 = 247
             // 'x'.
             s.tempdir = std::string(247, 'x');
             s.bueddir = "b";
         }},
        {"an equals sign past 255 does not count", std::string(260, ' ') + "tempdir=a\r\nlogfile=l\r\n",
         [](SettingsRecord& s) { s.logfile = "l"; }},
    });
}

TEST_F(ConfigReader, FindFileType)
{
    // FindFileType returns the 1-based index of the first type whose extension equals the key's
    // part before its first dot, or 0 when there is none. The second zip.define is therefore never
    // found.
    ApplyConfigText(CrLf({"zip.define=", "arj.define=", "zip.define="}));
    EXPECT_EQ(FindFileType("ZIP.NAME"), 1);
    EXPECT_EQ(FindFileType("ARJ"), 2);
    EXPECT_EQ(FindFileType("ARJ.X.Y"), 2);
    EXPECT_EQ(FindFileType("zip.name"), 0);  // the key comes upper-cased
    EXPECT_EQ(FindFileType("ZIPX.NAME"), 0);
    EXPECT_EQ(FindFileType(""), 0);
}

// LoadConfig on real files in a scratch directory.
class LoadConfigFile : public ConfigReader {
protected:
    // Each test runs in its own scratch current directory, which is where LoadConfig looks for
    // kor.cfg.
    TempCwd tmp;
};

TEST_F(LoadConfigFile, MissingFileLeavesSettingsAlone)
{
    Settings.tempdir = "kept";
    // A missing file is not an open error: the load reports false, leaves Settings alone and sets
    // ConfigOpenError to 0.
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(Settings.tempdir.View(), "kept");
    EXPECT_EQ(ConfigOpenError, 0);
}

TEST_F(LoadConfigFile, ReadsKorCfgUnderAnyCase)
{
    // The file is found under the name KOR.CFG, upper-cased.
    WriteFile("KOR.CFG", CrLf({"tempdir=upper", "mode50=false"}));
    EXPECT_TRUE(LoadConfig());
    EXPECT_EQ(Settings.tempdir.View(), "upper");
    EXPECT_FALSE(Settings.mode50);
    EXPECT_EQ(ConfigOpenError, 0);
}

TEST_F(LoadConfigFile, ReadsTheGoldenFileBack)
{
    WriteFile("kor.cfg", config_test::TestData("full.kor.cfg"));
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(Settings.DirFiles.Count(), 2);
    EXPECT_EQ(Settings.NukeMethods.Count(), 3);
    EXPECT_EQ(Settings.FileTypes.Count(), 4);
    EXPECT_EQ(Settings.FileTypes[4].extension.View(), "\x84X");  // UpperCase leaves ä alone
    EXPECT_EQ(Settings.bbbsregnum, 4464);
}

// A kor.cfg that exists but cannot be opened: presets, and the save refuses
// to replace it.
TEST_F(LoadConfigFile, UnreadableFileIsNotReplacedBySave)
{
    const std::string old = CrLf({"tempdir=precious"});
    WriteFile("kor.cfg", old);
    // Mode 0 lets kor.cfg be seen but not opened by anyone except root. 0755 keeps the directory
    // itself searchable.
    ASSERT_EQ(::chmod("kor.cfg", 0), 0);
    ASSERT_EQ(::chmod(".", 0755), 0);
    bool loaded;
    if (::geteuid() == 0) {
        // Root reads any file: read as an ordinary user instead.
        ASSERT_EQ(::seteuid(65534), 0);
        loaded = LoadConfig();
        ASSERT_EQ(::seteuid(0), 0);
    } else {
        loaded = LoadConfig();
    }
    EXPECT_FALSE(loaded);
    // The failed open is remembered, Settings keep their presets, and the later save fails with
    // the same errno instead of writing.
    EXPECT_EQ(ConfigOpenError, EACCES);
    EXPECT_EQ(Settings.tempdir.View(), "");
    EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), EACCES);
    ::chmod("kor.cfg", 0644);
    EXPECT_EQ(ReadFile("kor.cfg"), old);
    EXPECT_EQ(config_test::DirNames("."), std::set<std::string>{"kor.cfg"});
}

TEST_F(LoadConfigFile, OtherOpenFailuresAreRemembered)
{
    // A link to itself exists but cannot be opened.
    std::filesystem::create_symlink("kor.cfg", "kor.cfg");
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(ConfigOpenError, ELOOP);
    EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), ELOOP);
    std::filesystem::remove("kor.cfg");

    std::filesystem::create_directory("kor.cfg");
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(ConfigOpenError, EISDIR);
    std::filesystem::remove("kor.cfg");

    // A named pipe (nothing writes to it: reading would wait for ever) and
    // a link to /dev/zero (which never ends) are not read, and the save
    // leaves them as they are.
    for (const char* kind : {"pipe", "zero"}) {
        SCOPED_TRACE(kind);
        if (std::string_view(kind) == "pipe")
            ASSERT_EQ(::mkfifo("kor.cfg", 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", "kor.cfg");
        Settings.tempdir = "preset";
        EXPECT_FALSE(LoadConfig());
        // The pipe and the link to /dev/zero both leave ENXIO remembered and the preset tempdir
        // unchanged.
        EXPECT_EQ(ConfigOpenError, ENXIO);
        EXPECT_EQ(Settings.tempdir.View(), "preset");
        EXPECT_EQ(RunErrorCode([] { WriteConfigFile(); }), ENXIO);
        // symlink_status does not follow the link, so this checks that the save left the pipe or
        // the link itself in place, not a regular file.
        const auto type = std::filesystem::symlink_status("kor.cfg").type();
        EXPECT_EQ(type, std::string_view(kind) == "pipe" ? std::filesystem::file_type::fifo
                                                         : std::filesystem::file_type::symlink);
        EXPECT_EQ(config_test::DirNames("."), std::set<std::string>{"kor.cfg"});
        std::filesystem::remove("kor.cfg");
    }

    // Once the file can be read the refusal is gone.
    WriteFile("kor.cfg", "tempdir=t\r\n");
    // A successful load clears the error remembered from the failed attempts.
    EXPECT_TRUE(LoadConfig());
    EXPECT_EQ(ConfigOpenError, 0);
}

}  // namespace
