// The BBBS migration in the real program against the sample installation,
// then saving what it took over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

// Every session in this file runs this program, fixed at build time through ZAZIZE_BINARY.
const std::string Binary = ZAZIZE_BINARY;

}  // namespace

TEST(WholeProgramMigration, MigrateTheSampleInstallationThenSave)
{
    ScratchDir dir;
    // The sample lands in the scratch directory as "bbbs", so the relative path "bbbs" typed later
    // is found from the session's working directory.
    std::filesystem::copy(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "bbbs", dir.Path() / "bbbs",
                          std::filesystem::copy_options::recursive);
    // The session starts in dir, which is why the saved kor.cfg is read back from dir.
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    // The bar starts on row 6 (Global options), so six Downs bring it to row 12, the migration
    // entry.
    for (int i = 0; i < 6; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 12, "Migrate BBBS Cfg"));

    Key(t, "Enter", "BBBS-Path");
    ASSERT_TRUE(t.WaitFor("Specify the path to BBBS' external.bbb."));
    t.Text("bbbs");
    // The four typed letters followed by 46 dots make the 50-cell field; waiting for it makes sure
    // the path is in before Enter is sent.
    ASSERT_TRUE(t.WaitFor("bbbs" + std::string(46, '.')));
    Key(t, "Enter", "Migrate Status");
    EXPECT_TRUE(Gone(t, "BBBS-Path"));
    // The status box counts five new archivers, none updated and two new dirfiles, matching the
    // five archiver blocks and two dirfile lines checked in kor.cfg below.
    EXPECT_NE(t.Line(7).find(" Archivers; New    : 5 "), std::string::npos) << t.Line(7);
    EXPECT_NE(t.Line(8).find("            Updated: 0 "), std::string::npos) << t.Line(8);
    EXPECT_NE(t.Line(9).find(" DirFiles;  New    : 2 "), std::string::npos) << t.Line(9);

    // Space closes the status box and must leave the bar where it was, on the migration entry.
    t.Keys("Space");
    ASSERT_TRUE(Gone(t, "Migrate Status"));
    ASSERT_TRUE(BarOn(t, 12, "Migrate BBBS Cfg"));
    SaveAndExit(t);

    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    // Both dirfiles must be adjacent, g before c, each joined to the path as it was typed with a
    // backslash; a .bak file in the sample must not become a dirfile.
    EXPECT_NE(saved.find("\r\ndirfile=bbbs\\filedirg.001\r\ndirfile=bbbs\\filedirc.001\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("filedirg.bak"), std::string::npos);
    EXPECT_NE(saved.find("\r\nuserfile=bbbs\\main\\bbbsusr.dat\r\n"), std::string::npos);
    // Each block is one archiver as written to kor.cfg: define, name, then expand and archive
    // commands for os2 and dos, closed by an empty line.
    const std::string types[] = {
        "zip.define=00,504B0304\r\nzip.name=Migrated from BBBS - ZIP\r\nzip.expand.os2=unzip -o -qq %1 %2\r\n"
        "zip.expand.dos=pkunzip -o %1 %2\r\nzip.archive.os2=zip -9 -q %1 -@ < %2\r\n"
        "zip.archive.dos=pkzip -ex %1 @%2\r\n\r\n",
        "arj.define=00,60EA\r\narj.name=Migrated from BBBS - ARJ\r\narj.expand.os2=arj2 x -y %1 %2\r\n"
        "arj.expand.dos=arj x -y %1 %2\r\narj.archive.os2=arj2 a -jm -y %1 !%2\r\n"
        "arj.archive.dos=arj a -jm -y %1 !%2\r\n\r\n",
        "lha.define=02,2D6C68\r\nlha.name=Migrated from BBBS - LHA\r\nlha.expand.os2=lh2 x %1 %2\r\n"
        "lha.expand.dos=lha x /m %1 %2\r\nlha.archive.os2=lh2 a %1 @%2\r\nlha.archive.dos=lha a /m %1 @%2\r\n\r\n",
        "rar.define=00,52617221\r\nrar.name=Migrated from BBBS - RAR\r\nrar.expand.os2=rar32 x -y %1 %2\r\n"
        "rar.expand.dos=rar x -y %1 %2\r\nrar.archive.os2=rar32 a -m5 -y %1 @%2\r\n"
        "rar.archive.dos=rar a -m5 -y %1 @%2\r\n\r\n",
        "ha.define=00,4841\r\nha.name=Migrated from BBBS - HA\r\nha.expand.os2=ha2 xy %1 %2\r\n"
        "ha.expand.dos=ha xy %1 %2\r\nha.archive.os2=ha2 a21 %1 %2\r\nha.archive.dos=ha a21 %1 %2\r\n\r\n",
    };
    // Each search starts where the previous block was found, so the blocks must appear in this
    // order; a missing block leaves at unchanged and the rest are still searched from there.
    std::size_t at = 0;
    for (const std::string& type : types) {
        // The leading empty line anchors a block at its start, so "ha.define" cannot be matched
        // inside the "lha.define" block.
        const std::size_t found = saved.find("\r\n\r\n" + type, at);
        EXPECT_NE(found, std::string::npos) << type;
        if (found != std::string::npos) at = found;  // in the order of external.bbb
    }
    // Any occurrence of uc2, in a key or a value, fails the test.
    EXPECT_EQ(saved.find("uc2"), std::string::npos);
    // With the zip block's archive.dos of "pkzip -ex", this shows which of the two sections
    // supplied the DOS pack command.
    EXPECT_EQ(saved.find("pkzip -a"), std::string::npos);  // [af_pack] comes after [af_pack2]
}

// Korvane's drive C is a directory of this machine, named by ZAZIZE_DRIVES
// and by --drive (which wins for its letter): the BBBS path typed as Korvane
// sees it is found, and kor.cfg holds the paths Korvane will open. Without
// the map the same path is not found.
TEST(WholeProgramMigration, ThroughTheDriveMap)
{
    ScratchDir dir;
    // The sample is copied as BBBS while the first case types bbbs, so that case only passes if
    // the name is matched regardless of case.
    const std::filesystem::path driveC = dir.Path() / "dos" / "c";
    std::filesystem::create_directories(driveC);
    std::filesystem::copy(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "bbbs", driveC / "BBBS",
                          std::filesystem::copy_options::recursive);
    // Korvane runs in a directory apart from the drive tree; from there "../dos/nothing" in the
    // first case names a directory that does not exist.
    const std::filesystem::path work = dir.Path() / "kor";
    std::filesystem::create_directory(work);

    const struct {
        std::string command;
        std::string typed;
        bool found;
    } cases[] = {
        {"ZAZIZE_DRIVES=" + ShellQuote("C=../dos/nothing;D=/srv") + " " + Binary + " --drive " +
             ShellQuote("c=" + driveC.string()),
         "c:\\bbbs", true},
        {"ZAZIZE_DRIVES=" + ShellQuote("D=/srv;C=" + driveC.string()) + " " + Binary, "C:/BBBS", true},
        {Binary, "c:\\bbbs", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts without a kor.cfg, so the not-found case cannot see entries saved by an
        // earlier case.
        std::filesystem::remove(work / "kor.cfg");
        TmuxSession t(work, c.command);
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        OpenMigration(t);
        Type(t, c.typed);
        // When the path is not found, an InfoBox reports it; after Space closes it, the saved
        // kor.cfg must hold neither dirfile nor userfile entries.
        if (!c.found) {
            Key(t, "Enter", "Could not find external.bbb in specified path..");
            t.Keys("Space");
            ASSERT_TRUE(Gone(t, "InfoBox"));
            SaveAndExit(t);
            const std::string saved = ReadFile(work / "kor.cfg");
            EXPECT_EQ(saved.find("dirfile="), std::string::npos);
            EXPECT_EQ(saved.find("userfile="), std::string::npos);
            continue;
        }
        Key(t, "Enter", "Migrate Status");
        EXPECT_NE(t.Line(7).find(" Archivers; New    : 5 "), std::string::npos) << t.Line(7);
        EXPECT_NE(t.Line(9).find(" DirFiles;  New    : 2 "), std::string::npos) << t.Line(9);
        t.Keys("Space");
        ASSERT_TRUE(Gone(t, "Migrate Status"));
        SaveAndExit(t);
        const std::string saved = ReadFile(work / "kor.cfg");
        // Both typed forms save the same text: "C:/BBBS" is written as c:\bbbs\filedirg.001, lower
        // case and with backslashes, the path Korvane itself opens.
        EXPECT_NE(saved.find("\r\ndirfile=c:\\bbbs\\filedirg.001\r\ndirfile=c:\\bbbs\\filedirc.001\r\n"),
                  std::string::npos);
        EXPECT_NE(saved.find("\r\nuserfile=c:\\bbbs\\main\\bbbsusr.dat\r\n"), std::string::npos);
        // The archivers are migrated through the map as well.
        EXPECT_NE(saved.find("\r\nzip.define=00,504B0304\r\n"), std::string::npos);
    }
}

// The same installation typed as a path of this machine: kor.cfg holds
// paths joined with "/", which programs here can open.
TEST(WholeProgramMigration, APathOfThisMachineIsJoinedWithSlashes)
{
    ScratchDir dir;
    // The installation sits at srv/bbbs under the working directory and is typed as that relative
    // path.
    std::filesystem::create_directory(dir.Path() / "srv");
    std::filesystem::copy(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "bbbs", dir.Path() / "srv" / "bbbs",
                          std::filesystem::copy_options::recursive);
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    OpenMigration(t);
    Type(t, "srv/bbbs");
    Key(t, "Enter", "Migrate Status");
    t.Keys("Space");
    ASSERT_TRUE(Gone(t, "Migrate Status"));
    SaveAndExit(t);
    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\ndirfile=srv/bbbs/filedirg.001\r\ndirfile=srv/bbbs/filedirc.001\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\r\nuserfile=srv/bbbs/main/bbbsusr.dat\r\n"), std::string::npos);
    // No backslash appears before a dirfile name, so the separators are never mixed.
    EXPECT_EQ(saved.find('\\' + std::string("filedir")), std::string::npos);
}
