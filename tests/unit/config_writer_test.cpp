// Composing kor.cfg: the layout byte for byte, and the comma rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config_writer.h"
#include "config/settings.h"
#include "config_test_support.h"

namespace {

using config_test::TestData;

// The text between the global key lines' start and the Nuke Methods box.
std::string GlobalLines(const std::string& text)
{
    // The Global Variables box ends with its border line and two empty lines. The key lines start
    // right after these and run to the Nuke Methods box.
    const std::string start = "  :......................................................................:\r\n\r\n\r\n";
    const auto a = text.find(start, text.find("Global Variables"));
    const auto b = text.find("  ..... Nuke Methods");
    // a is where the border begins, so the key lines start start.size() bytes later. Their length
    // is b minus that position.
    return text.substr(a + start.size(), b - a - start.size());
}

// The text between the Nuke Methods box and the FileTypes box.
std::string MethodLines(const std::string& text)
{
    const std::string end = "  :......................................................................:\r\n\r\n";
    // Here the border is followed by one empty line only. The search begins at the "Nuke Methods"
    // title so that the earlier box's border is passed over.
    const auto a = text.find(end, text.find("Nuke Methods")) + end.size();
    const auto b = text.find("  ..... FileTypes");
    return text.substr(a, b - a);
}

// The text after the FileTypes box.
std::string TypeLines(const std::string& text)
{
    const std::string end = "  :......................................................................:\r\n\r\n";
    // This is the same border search as in MethodLines, begun at the FileTypes title. Everything
    // after that box's border is the file-type section, up to the end of the text.
    const auto a = text.find(end, text.find("..... FileTypes")) + end.size();
    return text.substr(a);
}

// Sets every global key and mixes full entries with ones the writer must skip: an empty dir path,
// a nameless method with contents, a type without an extension, and an offset without recognition
// bytes. The golden file therefore covers both what is written and what is left out.
std::unique_ptr<SettingsRecord> FullSettings()
{
    auto s = std::make_unique<SettingsRecord>();
    s->tempdir = "c:\\temp";
    s->bueddir = "c:\\bued";
    s->logfile = "c:\\kor\\kor.log";
    s->DirFiles.Add()->path = "c:\\bbbs\\filedirg.1";
    s->DirFiles.Add();  // empty: not written
    s->DirFiles.Add()->path = "c:\\bbbs\\filedirc.1";
    s->recycle_bin = "c:\\recycle\\";
    s->nuke_msg_file = "c:\\kor\\nuked.msg";
    s->userfile = "c:\\bbbs\\main\\bbbsusr.dat";
    s->colorfile = "c:\\kor\\kor.col";
    s->redirect_ext = "red";
    s->commentfile = "c:\\kor\\comment.txt";
    s->mode50 = false;
    s->bbbs333 = true;
    s->bbbs333_10 = true;
    s->use4dos = true;
    s->bbbsregnum = 4464;
    s->strip_hi_diz = true;
    s->strip_crlf_diz = false;
    s->strip_multi_space = true;
    s->show_ext_output = false;
    s->use_area_description = true;
    for (LogFlag f : {LogFlag::EraseFiles, LogFlag::Basics, LogFlag::NukeWhich, LogFlag::ReadDesc, LogFlag::EditDescII})
        s->loglevel.Include(f);

    NukeMethod* bad = s->NukeMethods.Add();
    bad->name = "Bad upload";
    bad->erase = bad->dizit = bad->notify_user = bad->notify_sysop = true;
    bad->moveto = "c:\\nuked";
    bad->remove_credits = 2;
    bad->give_credits = 65535;
    bad->external = "c:\\kor\\scan.bat";
    bad->lookfor = "[BAD]";
    bad->notify_user_file = "c:\\kor\\user.msg";
    bad->notify_sysop_file = "c:\\kor\\sysop.msg";
    bad->add_to_description = "Nuked by the sysop";
    NukeMethod* nameless = s->NukeMethods.Add();  // not written, nor what it holds
    nameless->lookfor = "x";
    nameless->erase = true;
    s->NukeMethods.Add()->name = "Quiet";
    // Last() is the method the preceding Add() created, so the name and the file land on the same
    // entry.
    s->NukeMethods.Last().notify_user_file = "c:\\kor\\quiet.msg";
    s->NukeMethods.Add()->name = "Reward";
    s->NukeMethods.Last().give_credits = 3;

    FileType* zip = s->FileTypes.Add();
    zip->extension = "ZIP";
    zip->recognition_offset = "0";
    zip->recognition_bytes = "PK";
    zip->name = "PKZip archive";
    zip->expand_os2 = "unzip -o";
    zip->expand_dos = "pkunzip -o";
    zip->archive_os2 = "zip -9";
    zip->archive_dos = "pkzip -ex";
    zip->view_os2 = "unzip -v";
    zip->view_dos = "pkunzip -v";
    zip->edit_os2 = "zip -d";
    zip->edit_dos = "pkzip -d";
    zip->comment_os2 = "zip -z";
    zip->comment_dos = "pkzip -z";
    zip->desc_offset = "1";
    zip->desc_length = 45;
    zip->predesc = "ZIP>";
    FileType* blank = s->FileTypes.Add();  // no extension: not written
    blank->name = "nothing";
    FileType* arj = s->FileTypes.Add();
    arj->extension = "ARJ";
    arj->recognition_offset = "0";  // without bytes it is not written
    arj->name = "Arj";
    arj->desc_offset = "2";  // a length of 0 writes no .desc line
    FileType* lzh = s->FileTypes.Add();
    lzh->extension = "Lzh";
    lzh->recognition_bytes = "-lh";
    lzh->expand_dos = "lha x";
    lzh->desc_offset = "3";
    // A negative length, like arj's length of 0, writes no .desc line, as the "negative length"
    // case in FileTypeLines also shows.
    lzh->desc_length = -5;
    FileType* umlaut = s->FileTypes.Add();
    // ExtensionsAreLowerCasedInPlace expects this extension as byte 0x84 followed by 'x'. So the
    // writer's lower-casing folds 0x8E as well, which LowerCaseAscii leaves unchanged.
    umlaut->extension = "\x8EX";
    umlaut->predesc = "Umlaut";
    return s;
}

TEST(ComposeConfig, PresetsMatchTheGoldenFile)
{
    SettingsRecord presets;
    // A default record must compose to the presets file byte for byte, so any change to a default
    // value or to the fixed box text shows here.
    EXPECT_EQ(ComposeConfig(presets), TestData("presets.kor.cfg"));
}

TEST(ComposeConfig, EveryKeyMatchesTheGoldenFile)
{
    auto s = FullSettings();
    EXPECT_EQ(ComposeConfig(*s), TestData("full.kor.cfg"));
}

TEST(ComposeConfig, LayoutRules)
{
    auto s = FullSettings();
    const std::string text = ComposeConfig(*s);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t start = 0;
    int boxLines = 0;
    // Splits the text at each CR LF and checks that no lone CR or LF remains inside a line. Each
    // line starting with two spaces counts as a box line and must be exactly 74 bytes wide.
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        if (line.rfind("  ", 0) == 0) {
            ++boxLines;
            EXPECT_EQ(line.size(), 74u) << line;
        }
        start = end + 2;
    }
    // The box lines total 64 across the four groups, so a line added to or dropped from any box
    // changes the count.
    EXPECT_EQ(boxLines, 15 + 10 + 21 + 18);
}

TEST(ComposeConfig, ExtensionsAreLowerCasedInPlace)
{
    auto s = FullSettings();
    // ComposeConfig is called only for its effect on the record: it lowers each type's extension
    // in place. "ZIP" becomes "zip", "Lzh" becomes "lzh", the empty one stays empty, and 0x8E
    // becomes 0x84.
    ComposeConfig(*s);
    EXPECT_EQ(s->FileTypes[1].extension.View(), "zip");
    EXPECT_EQ(s->FileTypes[2].extension.View(), "");
    EXPECT_EQ(s->FileTypes[4].extension.View(), "lzh");
    EXPECT_EQ(s->FileTypes[5].extension.View(), "\x84x");
    EXPECT_EQ(s->FileTypes[1].name.View(), "PKZip archive");  // nothing else changes
}

// Flags come out in a fixed order, whatever order they were included in, with nukewhich first and
// erasefiles last. Each flag name but erasefiles is followed by a comma. So the line ends in a
// comma exactly when erasefiles is absent, and no flags means no loglevel line at all.
TEST(ComposeConfig, LogLevelCommas)
{
    using F = LogFlag;
    const struct {
        std::vector<F> flags;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{F::NukeWhich, F::EraseFiles}, "loglevel=nukewhich,erasefiles\r\n"},
        {{F::Basics}, "loglevel=basics,\r\n"},
        {{F::EraseFiles}, "loglevel=erasefiles\r\n"},
        {{F::EditDescII, F::NukeHow, F::SaveArea}, "loglevel=nukehow,savearea,editdescii,\r\n"},
        {{F::NukeWhich, F::NukeHow, F::Basics, F::MoveFiles, F::ReadDesc, F::SaveArea, F::ReadFiles, F::ReadAreas,
          F::EditDescI, F::EditDescII, F::EraseFiles},
         "loglevel=nukewhich,nukehow,basics,movefiles,readdesc,savearea,readfiles,readareas,editdesci,editdescii,"
         "erasefiles\r\n"},
    };
    const std::string fixed =
        "mode50=TRUE\r\nbbbs333=FALSE\r\nbbbs333_10=FALSE\r\nuse4dos=FALSE\r\nbbbsregnum=0\r\n"
        "strip_hi_diz=FALSE\r\nstrip_crlf_diz=FALSE\r\nstrip_multi_space=FALSE\r\nshow_ext_output=FALSE\r\n"
        "use_area_description=FALSE\r\n";
    for (const auto& c : cases) {
        SettingsRecord s;
        for (F f : c.flags) s.loglevel.Include(f);
        // Each case starts from a default record, so only the loglevel line differs from the fixed
        // lines. The last CR LF is the empty line before the Nuke Methods box.
        EXPECT_EQ(GlobalLines(ComposeConfig(s)), fixed + c.line + "\r\n");
    }
}

// Actions are written in the order erase, dizit, moveto, remove_credits, give_credits, external,
// and each is followed by a comma, the last one included. A method with no action writes no
// nuke_action line. Each method ends with an empty line.
TEST(ComposeConfig, NukeActionCommas)
{
    const struct {
        const char* what;
        void (*set)(NukeMethod&);
        std::string lines;
    } cases[] = {
        {"name only", [](NukeMethod&) {}, "nuke_name=N\r\n\r\n"},
        {"only a user file", [](NukeMethod& m) { m.notify_user_file = "u.msg"; },
         "nuke_name=N\r\nnuke_notify_user_file=u.msg\r\n\r\n"},
        {"only give_credits", [](NukeMethod& m) { m.give_credits = 3; },
         "nuke_name=N\r\nnuke_action=give_credits 3,\r\n\r\n"},
        {"erase next to moveto: both written", [](NukeMethod& m) { m.erase = true; m.moveto = "c:\\x"; },
         "nuke_name=N\r\nnuke_action=erase,moveto c:\\x,\r\n\r\n"},
        {"external last", [](NukeMethod& m) { m.external = "go"; m.dizit = true; m.remove_credits = 1; },
         "nuke_name=N\r\nnuke_action=dizit,remove_credits 1,external go,\r\n\r\n"},
        {"texts in their order", [](NukeMethod& m) {
             // These are set in the reverse of their output order, to show that the text keys keep
             // a fixed order of lookfor, user file, sysop file, description.
             m.add_to_description = "d";
             m.notify_sysop_file = "s";
             m.notify_user_file = "u";
             m.lookfor = "l";
         },
         "nuke_name=N\r\nnuke_lookfor=l\r\nnuke_notify_user_file=u\r\nnuke_notify_sysop_file=s\r\n"
         "nuke_add_to_description=d\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SettingsRecord s;
        NukeMethod* m = s.NukeMethods.Add();
        m->name = "N";
        c.set(*m);
        // The record holds one method named "N", so every line beyond nuke_name comes from the
        // case's setter. The appended CR LF is the empty line before the FileTypes box.
        EXPECT_EQ(MethodLines(ComposeConfig(s)), c.lines + "\r\n") << c.what;
    }
}

// A method whose name is empty or only blanks is left out with all it
// holds; a blank before or after a real name does not make it blank.
TEST(ComposeConfig, MethodsWithoutANameAreLeftOut)
{
    const struct {
        std::string name;
        std::string lines;
    } cases[] = {
        {"", ""},
        {" ", ""},
        {std::string(26, ' '), ""},
        {" N", "nuke_name= N\r\nnuke_action=erase,\r\n\r\n"},
        {"N" + std::string(25, ' '), "nuke_name=N" + std::string(25, ' ') + "\r\nnuke_action=erase,\r\n\r\n"},
        {"\tN", "nuke_name=\tN\r\nnuke_action=erase,\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SettingsRecord s;
        NukeMethod* m = s.NukeMethods.Add();
        m->name = c.name;
        m->erase = true;
        // erase is set on each method, so a method that is written shows nuke_action=erase, and
        // one that is left out shows nothing. A written name keeps its blanks and tab exactly as
        // given.
        EXPECT_EQ(MethodLines(ComposeConfig(s)), c.lines + "\r\n") << "[" << c.name << "]";
    }
}

TEST(ComposeConfig, FileTypeLines)
{
    const struct {
        const char* what;
        void (*set)(FileType&);
        std::string lines;
    } cases[] = {
        {"bare", [](FileType&) {}, "ext.define=\r\n\r\n"},
        {"offset without bytes", [](FileType& t) { t.recognition_offset = "4"; }, "ext.define=\r\n\r\n"},
        {"bytes without offset", [](FileType& t) { t.recognition_bytes = "BZ"; }, "ext.define=,BZ\r\n\r\n"},
        {"negative length", [](FileType& t) { t.desc_offset = "1"; t.desc_length = -1; }, "ext.define=\r\n\r\n"},
        {"length without offset", [](FileType& t) { t.desc_length = 2147483647; },
         "ext.define=\r\next.desc=,2147483647\r\n\r\n"},
        {"comment.dos before comment.os2", [](FileType& t) { t.comment_os2 = "o"; t.comment_dos = "d"; },
         "ext.define=\r\next.comment.dos=d\r\next.comment.os2=o\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SettingsRecord s;
        FileType* t = s.FileTypes.Add();
        t->extension = "EXT";
        c.set(*t);
        // The extension "EXT" is written lower-cased as "ext". ext.define carries "offset,bytes"
        // only when bytes are present: with bytes but no offset it is ",BZ", and an offset alone
        // is dropped. ext.desc is written for a positive length even without an offset, and a
        // negative length drops it. Each type ends with an empty line.
        EXPECT_EQ(TypeLines(ComposeConfig(s)), c.lines) << c.what;
    }
}

}  // namespace
