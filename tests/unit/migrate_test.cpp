// The BBBS migration: external.bbb into the file types, the dirfile search,
// the path box and the status box.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "config_test_support.h"
#include "migrate/migrate.h"
#include "platform/dos_files.h"
#include "screen/file_names.h"
#include "screen/line_editor.h"
#include "test_support.h"

namespace {

using config_test::CrLf;
using config_test::WriteFile;
using K = KeyScript;


// The fields of a file type that the migration writes, for comparing.
struct TypeFields {
    // The eight fields the migration fills from external.bbb; fields left out of a brace list stay
    // empty.
    std::string ext{}, name{}, offset{}, bytes{}, pack_dos{}, pack_os2{}, unpack_dos{}, unpack_os2{};
    // Compares member by member, so two types are equal only if all eight strings match.
    friend bool operator==(const TypeFields&, const TypeFields&) = default;
    // Lets gtest print a whole type when a comparison fails.
    friend std::ostream& operator<<(std::ostream& os, const TypeFields& t)
    {
        return os << "{" << t.ext << " | " << t.name << " | " << t.offset << "," << t.bytes << " | " << t.pack_dos
                  << " | " << t.pack_os2 << " | " << t.unpack_dos << " | " << t.unpack_os2 << "}";
    }
};

// Copies the eight fields out of a FileType into plain strings for comparing.
TypeFields Fields(const FileType& t)
{
    return {t.extension.Str(),   t.name.Str(),        t.recognition_offset.Str(), t.recognition_bytes.Str(),
            t.archive_dos.Str(), t.archive_os2.Str(), t.expand_dos.Str(),         t.expand_os2.Str()};
}

std::vector<TypeFields> AllTypes()
{
    std::vector<TypeFields> v;
    // Keeps list order, so comparisons also check where each type sits.
    for (const FileType& t : Settings.FileTypes) v.push_back(Fields(t));
    return v;
}

std::vector<std::string> AllDirFiles()
{
    std::vector<std::string> v;
    for (const DirFile& d : Settings.DirFiles) v.push_back(d.path.Str());
    return v;
}

// Puts back the host that was there before, also when a test fails.
class HostScope {
public:
    // Saves the host that is current before installing the new one, and the destructor puts it
    // back even when an ASSERT leaves the test early.
    explicit HostScope(Host* host) : old_(CurrentHost()) { InstallHost(host); }
    ~HostScope() { InstallHost(old_); }
    // Copying is disabled, so the old host is put back exactly once.
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    Host* old_;
};

// Runs the whole migration with one key typed per wait; it must use every
// key, leave nothing half read, and put the screen back as it was.
void RunMigration(const K& keys)
{
    // Gives one key per wait and counts the keys given, as for the editors.
    TypistHost typist(keys);
    HostScope scope(&typist);
    const CellBuffer before = ScreenCells();
    MigrateFromBbbs();
    EXPECT_EQ(typist.Typed(), keys.size()) << "the migration ended before its last key";
    // Fails if a key is still waiting to be read, such as part of an extended key.
    EXPECT_FALSE(KeyPressed()) << "a key was left behind";
    EXPECT_EQ(ScreenCells(), before) << "the migration puts the screen back";
    EXPECT_FALSE(ScreenSaved());
}

struct MigrateTest : ::testing::Test {
    void SetUp() override
    {
        // The migration's counters and BbbsPath are globals too, so they are set here before each
        // test.
        ResetSettings();
        // Lets tests that call ReadExternalBbb or FindBbbsDirFiles directly, without the path box,
        // read the bbbs directory.
        BbbsPath = "bbbs\\";
        ArchiversNew = ArchiversUpdated = DirFilesNew = 0;
        // Relative to the working directory, where the tests also write their files.
        std::filesystem::create_directory("bbbs");
    }
    static void WriteBbb(std::initializer_list<std::string_view> lines)
    {
        // Joins the lines with CRLF into bbbs/external.bbb.
        WriteFile("bbbs/external.bbb", CrLf(lines));
    }
    static void AddType(std::string_view ext, std::string_view name, std::string_view offset = "",
                        std::string_view bytes = "")
    {
        FileType* t = Settings.FileTypes.Add();
        // An ASSERT in a helper returns only from the helper; the test goes on after a failed Add.
        ASSERT_NE(t, nullptr);
        t->extension = ext;
        t->name = name;
        t->recognition_offset = offset;
        t->recognition_bytes = bytes;
    }
    static void ExpectCounts(int added, int updated)
    {
        EXPECT_EQ(ArchiversNew, added);
        EXPECT_EQ(ArchiversUpdated, updated);
    }

    HeadlessScreen screen;
    TempWorkDir dir;
};

}  // namespace

// --- ReadExternalBbb ---

TEST_F(MigrateTest, ExtensionLinesDefineTheArchiversInOrder)
{
    // ";lha" is a comment, and " rar" and the other indented lines start with a blank and are
    // passed over, as is the empty line. A comment between ident lines does not use up a position,
    // so the third ident line still goes to the third archiver.
    WriteBbb({"; archivers", "[af_ext]", "ZIP", "arj", ";lha", " rar", "", "\tuc2", "[af_ident]", "00,504B0304",
              "; a comment between data lines", "00,60EA", "0,UC2", "[af_pack2]", "pkzip -ex %1", "arj a %1",
              "uc a %1", "[af_pack2.os2]", "zip -9 %1", "", "arj2 a %1", "uc2 a %1", "[af_unpack]", "pkunzip %1",
              "arj x %1", " indented lines are passed over", "uc e %1", "[af_unpack.os2]", "unzip %1", "arj2 x %1",
              "uc2 e %1"});
    // All three extensions are new, so each one is added as a file type.
    ReadExternalBbb();
    // A tab is no blank: "\tuc2" is a data line, stored upper-cased and cut to 3.
    const std::vector<TypeFields> want{
        {"ZIP", "Migrated from BBBS - ZIP", "00", "504B0304", "pkzip -ex %1", "zip -9 %1", "pkunzip %1", "unzip %1"},
        {"ARJ", "Migrated from BBBS - ARJ", "00", "60EA", "arj a %1", "arj2 a %1", "arj x %1", "arj2 x %1"},
        {"\tUC", "Migrated from BBBS - \tUC2", "0", "UC2", "uc a %1", "uc2 a %1", "uc e %1", "uc2 e %1"},
    };
    EXPECT_EQ(AllTypes(), want);
    ExpectCounts(3, 0);
}

TEST_F(MigrateTest, AnExistingFileTypeIsUpdatedAndKeepsItsOtherFields)
{
    // Three types with the same extension in two spellings.
    AddType("ARC", "Arc", "0", "1A");
    AddType("zip", "lower case");
    AddType("ZIP", "PKZip", "9", "PK");
    // The third entry, ZIP in capitals, is the one the file's "zip" line must update.
    FileType& zip = Settings.FileTypes[3];
    zip.edit_dos = "edit";
    zip.view_os2 = "unzip -v";
    zip.comment_dos = "pkzip -z";
    zip.expand_os2 = "old unzip";
    zip.desc_offset = "1";
    zip.desc_length = 45;
    zip.predesc = "[ZIP]";
    WriteBbb({"[af_ext]", "zip", "[af_ident]", "00,504B0304", "[af_pack2]", "pkzip -ex", "[af_pack2.os2]",
              "zip -9", "[af_unpack]", "pkunzip -o", "[af_unpack.os2]", "unzip -o"});
    ReadExternalBbb();
    ASSERT_EQ(Settings.FileTypes.Count(), 3);
    // The eight migrated fields are overwritten, expand_os2 included, while the existing name
    // "PKZip" stays.
    EXPECT_EQ(Fields(zip), (TypeFields{"ZIP", "PKZip", "00", "504B0304", "pkzip -ex", "zip -9", "pkunzip -o", "unzip -o"}));
    EXPECT_EQ(zip.edit_dos.Str(), "edit");
    EXPECT_EQ(zip.view_os2.Str(), "unzip -v");
    EXPECT_EQ(zip.comment_dos.Str(), "pkzip -z");
    EXPECT_EQ(zip.desc_offset.Str(), "1");
    EXPECT_EQ(zip.desc_length, 45);
    EXPECT_EQ(zip.predesc.Str(), "[ZIP]");
    EXPECT_EQ(Fields(Settings.FileTypes[1]), (TypeFields{"ARC", "Arc", "0", "1A"}));
    // The lower-case "zip" type is not matched: the upper-cased line is compared with each stored
    // extension as it stands.
    EXPECT_EQ(Fields(Settings.FileTypes[2]), (TypeFields{"zip", "lower case"}));
    ExpectCounts(0, 1);
}

TEST_F(MigrateTest, IdentLinesSplitAtTheFirstComma)
{
    const struct {
        const char* line;
        const char* offset;
        const char* bytes;
    } cases[] = {
        {"00,504B0304", "00", "504B0304"},
        {"504B0304", "", "504B0304"},  // no comma: the whole line is the bytes
        {"123,abc", "12", "abc"},
        {",X", "", "X"},
        {"00,1,2", "00", "1,2"},
        {"0,0123456789ABCDEFGHIJKLMN", "0", "0123456789ABCDEFGHIJ"},
        {"2,", "2", ""},
    };
    std::string file = "[af_ext]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string ext = "A" + std::to_string(i);
        // Every extension exists already, so each ident line updates a type and all seven count as
        // updated.
        AddType(ext, "kept", "99", "old");
        file += ext + "\r\n";
    }
    file += "[af_ident]\r\n";
    // Ident lines go to the archivers by position, in the order the extensions were listed.
    for (const auto& c : cases) file += std::string(c.line) + "\r\n";
    WriteFile("bbbs/external.bbb", file);
    ReadExternalBbb();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FileType& t = Settings.FileTypes[i + 1];
        EXPECT_EQ(t.recognition_offset.Str(), cases[i].offset) << cases[i].line;
        EXPECT_EQ(t.recognition_bytes.Str(), cases[i].bytes) << cases[i].line;
    }
    ExpectCounts(0, static_cast<int>(std::size(cases)));
}

TEST_F(MigrateTest, DataLinesBelongToTheArchiversByPosition)
{
    AddType("ZIP", "PKZip", "9", "PK");
    AddType("ARJ", "Arj", "8", "AR");
    AddType("LZH", "LHarc", "7", "LZ");
    // Fewer ident lines than archivers: the rest keep their recognition.
    // More pack lines than archivers: the section ends after the third.
    WriteBbb({"[af_ext]", "ZIP", "ARJ", "LZH", "[af_ident]", "00,504B", "[af_pack2]", "p1", "p2", "p3", "p4",
              "[af_pack2.os2]", "o1", "[af_unpack]", "u1", "u2", "u3"});
    ReadExternalBbb();
    const std::vector<TypeFields> want{
        {"ZIP", "PKZip", "00", "504B", "p1", "o1", "u1", ""},
        {"ARJ", "Arj", "8", "AR", "p2", "", "u2", ""},
        {"LZH", "LHarc", "7", "LZ", "p3", "", "u3", ""},
    };
    EXPECT_EQ(AllTypes(), want);
    ExpectCounts(0, 3);
}

TEST_F(MigrateTest, SectionsAreFoundOnlyInTheirOrder)
{
    // One archiver; each section holds one line with the section's name.
    const std::string all[] = {"af_ident", "af_pack2", "af_pack2.os2", "af_unpack", "af_unpack.os2"};
    const struct {
        std::vector<std::string_view> sections;
        int found;  // how many of the five sections give their line
        // Defaults for the cases where [af_pack2] comes first; the cases where [af_pack] comes
        // first override them.
        const char* pack = "af_pack2";
        const char* pack_os2 = "af_pack2.os2";
    } cases[] = {
        {{"[af_ident]", "[af_pack2]", "[af_pack2.os2]", "[af_unpack]", "[af_unpack.os2]"}, 5},
        // Of [af_pack2] and [af_pack], and of their OS/2 pair, the first one counts.
        {{"[af_ident]", "[af_pack2]", "[af_pack]", "[af_pack2.os2]", "[af_pack.os2]", "[af_unpack]",
          "[af_unpack.os2]"}, 5},
        {{"[af_ident]", "[af_pack]", "[af_pack2]", "[af_pack.os2]", "[af_pack2.os2]", "[af_unpack]",
          "[af_unpack.os2]"}, 5, "af_pack", "af_pack.os2"},
        {{"[af_ident]", "[af_pack2]", "[af_pack2.os2]", "[af_pack]", "[af_unpack]", "[af_unpack.os2]"}, 5},
        {{"[af_ident]", "[af_pack]", "[af_pack2.os2]", "[af_unpack]", "[af_unpack.os2]"}, 5, "af_pack"},
        // A header before the previous section is not found, nor is anything after it.
        {{"[af_ident]", "[af_unpack]", "[af_pack2]", "[af_pack2.os2]", "[af_unpack.os2]"}, 3},
        {{"[af_pack2]", "[af_ident]", "[af_pack2.os2]", "[af_unpack]", "[af_unpack.os2]"}, 1},
        // A missing section: it and every later one are not read.
        {{"[af_pack2]", "[af_pack2.os2]", "[af_unpack]", "[af_unpack.os2]"}, 0},
        {{"[af_ident]", "[af_pack2]", "[af_unpack]", "[af_unpack.os2]"}, 2},
        {{"[af_ident]", "[af_pack2]", "[af_pack2.os2]", "[af_unpack]"}, 4},
        // Unknown sections end the one before them and are passed over.
        {{"[af_ident]", "[other]", "[af_pack2]", "[af_pack2.os2]", "[AF_UNPACK]", "[af_unpack]", "[af_unpack.os2]"},
         5},
    };
    for (const auto& c : cases) {
        ResetSettings();
        AddType("ZIP", "Z");
        std::string file = "[af_ext]\r\nZIP\r\n";
        std::string names;
        for (std::string_view s : c.sections) {
            // The section name without its brackets, written as that section's one data line; the
            // ident line gets "00," in front so it splits into an offset and bytes.
            const std::string name(s.substr(1, s.size() - 2));
            file += std::string(s) + "\r\n" + (name == "af_ident" ? "00," : "") + name + "\r\n";
            names += std::string(s) + " ";
        }
        WriteFile("bbbs/external.bbb", file);
        ReadExternalBbb();
        // A section numbered up to found gives its text and later ones give nothing: with found 3,
        // both unpack fields stay empty.
        const auto value = [&](int section, const char* text) { return c.found >= section ? text : ""; };
        const TypeFields want{"ZIP", "Z", value(1, "00"), value(1, "af_ident"), value(2, c.pack),
                              value(3, c.pack_os2), value(4, "af_unpack"), value(5, "af_unpack.os2")};
        ASSERT_EQ(Settings.FileTypes.Count(), 1) << names;
        EXPECT_EQ(Fields(Settings.FileTypes[1]), want) << names;
    }
}

TEST_F(MigrateTest, WithoutTheExtensionSectionNothingIsTakenOver)
{
    const std::string rest = CrLf({"[af_ident]", "00,504B", "[af_pack2]", "pkzip", "[af_pack2.os2]", "zip",
                                   "[af_unpack]", "pkunzip", "[af_unpack.os2]", "unzip"});
    // Only an exact "[af_ext]" line starts the extension section: other case, a trailing blank or
    // a leading blank does not. In the last file the section is found at the end, but no section
    // follows it.
    const std::string files[] = {
        "",
        rest,
        CrLf({"[AF_EXT]", "ZIP"}) + rest,   // the header is compared as it stands
        CrLf({"[af_ext] ", "ZIP"}) + rest,
        CrLf({" [af_ext]", "ZIP"}) + rest,
        rest + CrLf({"[af_ext]", "ZIP"}),   // found, but no section follows it
    };
    for (const std::string& file : files) {
        ResetSettings();
        ArchiversNew = ArchiversUpdated = 0;
        AddType("ZIP", "PKZip", "0", "PK");
        WriteFile("bbbs/external.bbb", file);
        ReadExternalBbb();
        EXPECT_EQ(AllTypes(), (std::vector<TypeFields>{{"ZIP", "PKZip", "0", "PK"}})) << file;
        // In the last file ZIP is counted as updated even though no data line changes it.
        ExpectCounts(0, file == files[5] ? 1 : 0);
    }
}

TEST_F(MigrateTest, AnExtensionNamedTwiceIsOneFileTypeAndTheLaterLinesWin)
{
    // "zip" names ZIP a second time, so ZIP owns two positions. The third ident and pack lines, at
    // its later position, overwrite what its first position gave.
    WriteBbb({"[af_ext]", "ZIP", "ARJ", "zip", "[af_ident]", "0,first", "0,arj", "1,second", "[af_pack2]", "p1",
              "p2", "p3"});
    ReadExternalBbb();
    const std::vector<TypeFields> want{
        {"ZIP", "Migrated from BBBS - ZIP", "1", "second", "p3"},
        {"ARJ", "Migrated from BBBS - ARJ", "0", "arj", "p2"},
    };
    EXPECT_EQ(AllTypes(), want);
    // ZIP and ARJ are added, and the second "zip" counts as an update of the ZIP just added.
    ExpectCounts(2, 1);
}

TEST_F(MigrateTest, ExtensionsLongerThanThreeAlwaysAddAFileType)
{
    AddType("TGZ", "Tar");
    WriteBbb({"[af_ext]", "tgz2", "abcdefgh", "[af_ident]", "[af_pack2]", "tar czf", "pack it"});
    ReadExternalBbb();
    // Read twice: the four-letter extensions, cut to three, never match an existing type, so each
    // read adds them again.
    ReadExternalBbb();
    const std::vector<TypeFields> want{
        {"TGZ", "Tar"},
        {"TGZ", "Migrated from BBBS - TGZ2", "", "", "tar czf"},
        {"ABC", "Migrated from BBBS - ABCD", "", "", "pack it"},  // the name is cut to 25
        {"TGZ", "Migrated from BBBS - TGZ2", "", "", "tar czf"},
        {"ABC", "Migrated from BBBS - ABCD", "", "", "pack it"},
    };
    EXPECT_EQ(AllTypes(), want);
    // Four added over two reads, and TGZ, already in the list, is never updated.
    ExpectCounts(4, 0);
}

TEST_F(MigrateTest, AtMostThirtyArchiversAreTakenOver)
{
    std::string file = "[af_ext]\r\n";
    // Thirty-two extensions against a limit of 30 archivers.
    for (int i = 1; i <= 32; ++i) file += "E" + std::to_string(i) + "\r\n";
    file += "[af_ident]\r\n[af_pack2]\r\n";
    for (int i = 1; i <= 32; ++i) file += "pack" + std::to_string(i) + "\r\n";
    file += "[af_pack2.os2]\r\nos2pack1\r\n";
    WriteFile("bbbs/external.bbb", file);
    ReadExternalBbb();
    ASSERT_EQ(Settings.FileTypes.Count(), 30);
    ExpectCounts(30, 0);
    EXPECT_EQ(Fields(Settings.FileTypes[30]), (TypeFields{"E30", "Migrated from BBBS - E30", "", "", "pack30"}));
    // The single OS/2 pack line goes to the first archiver.
    EXPECT_EQ(Settings.FileTypes[1].archive_os2.Str(), "os2pack1");
    // The 31st pack line finds no archiver.
    for (const FileType& t : Settings.FileTypes) EXPECT_NE(t.archive_dos.Str(), "pack31");

    // The 31st and 32nd are not recorded, even when they exist already.
    ResetSettings();
    ArchiversNew = 0;
    // E31 already exists, and it still gets no update, because the 31st extension is not taken
    // over.
    AddType("E31", "already there");
    ReadExternalBbb();
    EXPECT_EQ(Settings.FileTypes.Count(), 31);
    ExpectCounts(30, 0);
    // ResetSettings left this type first; its fields are untouched.
    EXPECT_EQ(Fields(Settings.FileTypes[1]), (TypeFields{"E31", "already there"}));
}

TEST_F(MigrateTest, AFullFileTypeListTakesNothingMore)
{
    // Leaves one free place in a file type list whose limit is 50.
    for (int i = 1; i <= 49; ++i) AddType("T" + std::to_string(i), "filler");
    // AAA takes the last place; BBB and CCC find none. T5 already exists, so its pack line at
    // position three still reaches it.
    WriteBbb({"[af_ext]", "AAA", "BBB", "T5", "CCC", "[af_ident]", "[af_pack2]", "pa", "pb", "p5", "pc"});
    ReadExternalBbb();
    ASSERT_EQ(Settings.FileTypes.Count(), 50);
    EXPECT_EQ(Fields(Settings.FileTypes[50]), (TypeFields{"AAA", "Migrated from BBBS - AAA", "", "", "pa"}));
    // BBB and CCC find no room; the line of T5 still goes to T5.
    EXPECT_EQ(Fields(Settings.FileTypes[5]), (TypeFields{"T5", "filler", "", "", "p5"}));
    ExpectCounts(1, 1);
}

TEST_F(MigrateTest, ExternalBbbIsReadWithTheLineRulesOfTheConfiguration)
{
    const std::string longComment = ";" + std::string(299, 'x');
    const struct {
        std::string file;
        std::string bytes;
    } cases[] = {
        {"[af_ext]\nZIP\n[af_ident]\n0,PK\n", "PK"},
        {"[af_ext]\rZIP\r[af_ident]\r0,PK\r", "PK"},
        {"[af_ext]\r\nZIP\n[af_ident]\r0,PK", "PK"},  // no end on the last line
        {"[af_ext]\r\n" + longComment + "\r\nZIP\r\n[af_ident]\r\n0,PK\r\n", "PK"},
        {"[af_ext]\r\nZIP\r\n[af_ident]\r\n0," + std::string(300, 'c') + "\r\n", std::string(20, 'c')},
        {"[af_ext]\r\nZIP\r\n[af_ident]\x1A\r\n0,PK\r\n", ""},  // Ctrl-Z ends the file
        {"[af_ext]\r\nZIP\r\n\x1A[af_ident]\r\n0,PK\r\n", ""},
    };
    for (const auto& c : cases) {
        ResetSettings();
        WriteFile("bbbs/external.bbb", c.file);
        ReadExternalBbb();
        // Even when the ident section is never reached, the one extension has made a file type.
        ASSERT_EQ(Settings.FileTypes.Count(), 1) << c.file;
        EXPECT_EQ(Settings.FileTypes[1].recognition_bytes.Str(), c.bytes) << c.file;
    }
}

// --- FindBbbsDirFiles ---

TEST_F(MigrateTest, DirFileSearchTakesOrdinaryFilesInLowerCase)
{
    // Only names that match the pattern and are not .bak count. ".filedirg.003" and "filedirx.001"
    // do not match, "external.bbb" is another file, and "filedirg" with no extension is taken.
    for (const char* name : {"filedirg.001", "filedirc.001", "filedirg.bak", "FILEDIRG.BAK", "FILEDIRG.002",
                             "filedirg", ".filedirg.003", "filedirx.001", "external.bbb"})
        WriteFile(std::filesystem::path("bbbs") / name, "x");
    // Directories that match the pattern are not taken.
    std::filesystem::create_directory("bbbs/filedirg.x");
    std::filesystem::create_directory("bbbs/filedirc.dir");

    // Given in capitals to show that the search stores the path in lower case.
    BbbsPath = "BBBS\\";
    FindBbbsDirFiles("filedirg.*");
    EXPECT_EQ(BbbsPath.Str(), "bbbs\\");
    FindBbbsDirFiles("filedirc.*");
    // In the order of the search (upper case first), each in lower case as
    // kor.cfg's reader would hold it.
    const std::vector<std::string> want{"bbbs\\filedirg.002", "bbbs\\filedirg", "bbbs\\filedirg.001",
                                        "bbbs\\filedirc.001"};
    EXPECT_EQ(AllDirFiles(), want);
    // The count of new dirfiles builds up over both searches.
    EXPECT_EQ(DirFilesNew, 4);

    // A second search finds them all there already.
    FindBbbsDirFiles("filedirg.*");
    FindBbbsDirFiles("filedirc.*");
    EXPECT_EQ(AllDirFiles(), want);
    EXPECT_EQ(DirFilesNew, 4);
}

TEST_F(MigrateTest, DirFilesAreComparedExactly)
{
    WriteFile("bbbs/filedirg.001", "x");
    WriteFile("bbbs/filedirg.002", "x");
    Settings.DirFiles.Add()->path = "bbbs\\filedirg.001";
    // Dirfiles are compared as text: a different case means a different entry, so the found
    // "bbbs\filedirg.002" is added next to it.
    Settings.DirFiles.Add()->path = "BBBS\\filedirg.002";  // another text: not the same dirfile
    FindBbbsDirFiles("filedirg.*");
    EXPECT_EQ(AllDirFiles(),
              (std::vector<std::string>{"bbbs\\filedirg.001", "BBBS\\filedirg.002", "bbbs\\filedirg.002"}));
    EXPECT_EQ(DirFilesNew, 1);
    EXPECT_EQ(DirFilesLeftOut, 0u);
}

// A path cut to the 50 characters of a dirfile entry would name no file:
// such a dirfile is left out and counted, search after search, while one of
// exactly 50 characters is taken.
TEST_F(MigrateTest, DirFilesWhosePathPassesFiftyAreLeftOutAndCounted)
{
    const struct {
        // The path's length is 5 for "bbbs\", plus depth, plus 1 for "\", plus 12 for
        // "filedirc.001": depth 32 gives exactly 50 and depth 33 gives 51.
        std::size_t depth;  // the path is 18 characters longer
        bool taken;
    } cases[] = {{32, true}, {33, false}, {45, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ResetSettings();
        DirFilesNew = 0;
        DirFilesLeftOut = 0;
        const std::string deep(c.depth, 'd');
        std::filesystem::create_directories("bbbs/" + deep);
        WriteFile("bbbs/" + deep + "/filedirc.001", "x");
        WriteFile("bbbs/" + deep + "/filedirc.002", "x");
        const std::string path = "bbbs\\" + deep + "\\";
        // Searched twice, so the second search shows that a taken dirfile is not added again and
        // that a left-out one is counted again.
        for (int run = 1; run <= 2; ++run) {
            BbbsPath = path;
            FindBbbsDirFiles("filedirc.*");
        }
        if (c.taken) {
            EXPECT_EQ(AllDirFiles(), (std::vector<std::string>{path + "filedirc.001", path + "filedirc.002"}));
            EXPECT_EQ(Settings.DirFiles[1].path.Length(), 50u);
            EXPECT_EQ(DirFilesNew, 2);
            EXPECT_EQ(DirFilesLeftOut, 0u);
        } else {
            EXPECT_EQ(Settings.DirFiles.Count(), 0);
            EXPECT_EQ(DirFilesNew, 0);
            // DirFilesLeftOut grows by one for each file at each search: 2 files × 2 searches.
            EXPECT_EQ(DirFilesLeftOut, 4u) << "two files, two searches";
        }
    }
}

TEST_F(MigrateTest, AFullDirFileListTakesNothingMore)
{
    // Fills 49 of the 50 places.
    for (int i = 1; i <= 49; ++i) Settings.DirFiles.Add()->path = "c:\\bbs\\filedirg." + std::to_string(i);
    WriteFile("bbbs/filedirg.001", "x");
    WriteFile("bbbs/filedirg.002", "x");
    FindBbbsDirFiles("filedirg.*");
    ASSERT_EQ(Settings.DirFiles.Count(), 50);
    // The first file found takes the last place; the second finds none and is not counted.
    EXPECT_EQ(Settings.DirFiles[50].path.Str(), "bbbs\\filedirg.001");
    EXPECT_EQ(DirFilesNew, 1);
}

TEST_F(MigrateTest, ThePathIsLowerCasedWithTheAccentedCapitals)
{
    BbbsPath = "C:\\B\x8E\x99S\\";  // C:\BÄÖS\ in code page 437
    FindBbbsDirFiles("filedirg.*");
    EXPECT_EQ(BbbsPath.Str(), "c:\\b\x84\x94s\\");
    // The path names no existing directory, so nothing is found.
    EXPECT_EQ(DirFilesNew, 0);
}

// --- The whole migration ---

namespace {

void WriteSampleInstallation(const std::filesystem::path& bbbs = "bbbs")
{
    // A main directory exists as well, under the installation.
    std::filesystem::create_directories(bbbs / "main");
    // Two archivers with no [af_unpack.os2] section, so their OS/2 unpack stays empty. Of the
    // three other files the migration looks at, the .bak one is not taken.
    WriteFile(bbbs / "external.bbb", CrLf({"[af_ext]", "ZIP", "ARJ", "[af_ident]", "00,504B0304", "00,60EA",
                                           "[af_pack2]", "pkzip -ex", "arj a", "[af_pack2.os2]", "zip -9",
                                           "arj2 a", "[af_unpack]", "pkunzip -o",
                                           "arj x"}));
    WriteFile(bbbs / "filedirg.001", "x");
    WriteFile(bbbs / "filedirg.bak", "x");
    WriteFile(bbbs / "filedirc.001", "x");
}

// Drive mappings for one test; none are left behind.
class DriveMapScope {
public:
    // Clears the map on entry as well as on exit, so a test starts with no mapped drive.
    DriveMapScope() { ClearDriveMap(); }
    ~DriveMapScope() { ClearDriveMap(); }
    DriveMapScope(const DriveMapScope&) = delete;
    DriveMapScope& operator=(const DriveMapScope&) = delete;
};

}  // namespace

TEST_F(MigrateTest, LeavingThePathBoxWithoutAPathChangesNothing)
{
    WriteSampleInstallation();
    // The key code typed as CtrlY in the last case.
    const int CtrlY = 25;
    // Each case ends the path box without a path: at once, or after typing and then Esc, or after
    // CtrlY and Enter.
    const K cases[] = {
        {KeyCode::Esc},
        {KeyCode::Enter},
        {KeyCode::F10},
        {KeyCode::Down},
        Chars("bbbs") + K{KeyCode::Esc},  // Esc after typing brings back the empty path
        Chars("bbbs") + K{CtrlY, KeyCode::Enter},
    };
    for (const K& keys : cases) {
        Settings.userfile = "c:\\old\\users.dat";
        // Set beforehand so the check can show the migration sets the count back to 0, even when
        // no path is given.
        ArchiversNew = 7;
        RunMigration(keys);
        EXPECT_EQ(Settings.userfile.Str(), "c:\\old\\users.dat");
        EXPECT_EQ(Settings.FileTypes.Count(), 0);
        EXPECT_EQ(Settings.DirFiles.Count(), 0);
        EXPECT_TRUE(BbbsPath.Empty());
        EXPECT_EQ(ArchiversNew, 0);
        EXPECT_EQ(FieldCount, 0);
    }
}

TEST_F(MigrateTest, APathWithOrWithoutItsBackslashGivesTheSameResult)
{
    WriteSampleInstallation();
    const std::vector<TypeFields> wantTypes{
        {"ZIP", "Migrated from BBBS - ZIP", "00", "504B0304", "pkzip -ex", "zip -9", "pkunzip -o", ""},
        {"ARJ", "Migrated from BBBS - ARJ", "00", "60EA", "arj a", "arj2 a", "arj x", ""},
    };
    // In capitals or not, with or without a trailing backslash, every spelling ends up stored as
    // "bbbs\".
    for (const char* typed : {"bbbs", "bbbs\\", "BBBS", "Bbbs\\"}) {
        ResetSettings();
        Settings.userfile = "c:\\old\\users.dat";
        // The status box is closed with an extended key, read whole.
        RunMigration(Chars(typed) + K{KeyCode::Enter, KeyCode::Down});
        EXPECT_EQ(BbbsPath.Str(), "bbbs\\") << typed;
        // The user file is the stored path followed by "main\bbbsusr.dat".
        EXPECT_EQ(Settings.userfile.Str(), "bbbs\\main\\bbbsusr.dat") << typed;
        EXPECT_EQ(AllDirFiles(), (std::vector<std::string>{"bbbs\\filedirg.001", "bbbs\\filedirc.001"})) << typed;
        EXPECT_EQ(AllTypes(), wantTypes) << typed;
        ExpectCounts(2, 0);
        EXPECT_EQ(DirFilesNew, 2);
    }
}

TEST_F(MigrateTest, ASecondMigrationAddsNothing)
{
    WriteSampleInstallation();
    RunMigration(Chars("bbbs") + K{KeyCode::Enter, KeyCode::Enter});
    const std::vector<TypeFields> types = AllTypes();
    const std::vector<std::string> dirfiles = AllDirFiles();
    // Changed so the second migration can be seen to set it again.
    Settings.userfile = "changed";
    // The status box closes with Esc this time.
    RunMigration(Chars("bbbs") + K{KeyCode::Enter, KeyCode::Esc});
    EXPECT_EQ(AllTypes(), types);
    EXPECT_EQ(AllDirFiles(), dirfiles);
    EXPECT_EQ(Settings.userfile.Str(), "bbbs\\main\\bbbsusr.dat");
    // In the second migration both archivers already exist, so both count as updated and none as
    // new.
    ExpectCounts(0, 2);
    EXPECT_EQ(DirFilesNew, 0);
}

// Upper-case dirfiles on disk, as copies of DOS disks have them: a
// migration in a later run, after kor.cfg was saved and read back, finds
// every one of them there already.
TEST_F(MigrateTest, ASecondMigrationInALaterRunAddsNoDirFile)
{
    WriteSampleInstallation();
    // Names in capitals, one of them with a code page 437 capital, converted to UTF-8 for the file
    // name on disk.
    for (const char* name : {"FILEDIRG.001", "FILEDIRC.001", "FileDirG.\x8E"})  // FileDirG.Ä
        WriteFile(std::filesystem::path("bbbs") / Cp437ToUtf8(name), "x");
    // Removes the lower-case names, so only the upper-case files are left to be found.
    std::filesystem::remove("bbbs/filedirg.001");
    std::filesystem::remove("bbbs/filedirc.001");
    // The paths stored in lower case, the accented capital as its lower-case code page 437 byte;
    // the order is the order of the search.
    const std::vector<std::string> want{"bbbs\\filedirg.001", "bbbs\\filedirg.\x84", "bbbs\\filedirc.001"};

    RunMigration(Chars("BBBS") + K{KeyCode::Enter, KeyCode::Enter});
    EXPECT_EQ(DirFilesNew, 3);
    EXPECT_EQ(AllDirFiles(), want);
    // Writes kor.cfg so LoadConfig can read the entries back, as a later run would.
    WriteConfigFile();

    ResetSettings();
    ASSERT_TRUE(LoadConfig());
    ASSERT_EQ(AllDirFiles(), want);
    // After the read back, the found paths compare equal to the stored ones, so nothing is added.
    RunMigration(Chars("BBBS") + K{KeyCode::Enter, KeyCode::Enter});
    EXPECT_EQ(DirFilesNew, 0);
    EXPECT_EQ(AllDirFiles(), want);
    WriteConfigFile();
    ResetSettings();
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(AllDirFiles(), want);
}

TEST_F(MigrateTest, PathBoxAndStatusBoxOnScreen)
{
    WriteSampleInstallation();
    // An existing ZIP makes the status box show one archiver updated and one new.
    AddType("ZIP", "PKZip");
    StepHost host({[] {
                       EXPECT_EQ(ScreenText(7, 24, 37), "┌══┤BBBS-Path├");
                       EXPECT_EQ(AttrAt(24, 7), 0x3F);
                       EXPECT_EQ(AttrAt(76, 9), 0x3F);
                       EXPECT_EQ(ScreenText(8, 25, 74), std::string(50, '.'));
                       EXPECT_EQ(AttrAt(25, 8), 0x30);
                       EXPECT_EQ(AttrAt(26, 8), 0x30);
                       EXPECT_EQ(ScreenText(20, 4, 18), "┌══┤QuickHelp├═");
                       EXPECT_EQ(ScreenText(21, 6, 21), "Specify the path");
                       // Types the path and a CR, which acts as Enter, all in one wait.
                       HeadlessScreen::Type("bbbs\r");
                   },
                   [] {
                       EXPECT_EQ(ScreenText(6, 24, 42), "┌══┤Migrate Status├");
                       // Each status row is read over columns 25 to 75, the count and then 29
                       // blanks.
                       EXPECT_EQ(ScreenText(7, 25, 75), " Archivers; New    : 1" + std::string(29, ' '));
                       EXPECT_EQ(ScreenText(8, 25, 75), "            Updated: 1" + std::string(29, ' '));
                       EXPECT_EQ(ScreenText(9, 25, 75), " DirFiles;  New    : 2" + std::string(29, ' '));
                       EXPECT_TRUE(AttrsAre(7, 25, 75, 0x2F));
                       EXPECT_TRUE(AttrsAre(9, 25, 75, 0x2F));
                       EXPECT_EQ(AttrAt(24, 6), 0x2F);
                       EXPECT_EQ(AttrAt(76, 10), 0x2F);
                       // Any key closes the status box.
                       PushKeyCode('x');
                   }});
    HostScope scope(&host);
    const CellBuffer before = ScreenCells();
    MigrateFromBbbs();
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_FALSE(ScreenSaved());
    EXPECT_EQ(Settings.FileTypes[1].name.Str(), "PKZip");
}

TEST_F(MigrateTest, AMissingExternalBbbIsReportedAndChangesNothing)
{
    WriteFile("bbbs/filedirg.001", "x");
    // A directory named external.bbb is not accepted as the file.
    std::filesystem::create_directory("bbbs/external.bbb");  // a directory is not the file
    Settings.userfile = "c:\\old\\users.dat";
    // The second path does not exist at all; it gets the same message.
    for (const char* typed : {"bbbs\r", "nowhere\r"}) {
        StepHost host({[typed] { HeadlessScreen::Type(typed); },
                       [] {
                           const std::string message = "Could not find external.bbb in specified path..";
                           EXPECT_EQ(ScreenText(15, 18, 69), "║ " + message + "  ║");
                           EXPECT_EQ(ScreenText(14, 18, 30), "┌══┤InfoBox├═");
                           EXPECT_TRUE(AttrsAre(15, 20, 66, 0x2F));
                           // Checked by KeyPressed below: nothing of the extended key is left
                           // unread.
                           PushKeyCode(KeyCode::F10);  // an extended key, read whole
                       }});
        HostScope scope(&host);
        const CellBuffer before = ScreenCells();
        MigrateFromBbbs();
        EXPECT_EQ(ScreenCells(), before);
        EXPECT_FALSE(ScreenSaved());
        EXPECT_FALSE(KeyPressed());
        EXPECT_EQ(Settings.userfile.Str(), "c:\\old\\users.dat");
        // After the message nothing is done: no user file and no dirfiles.
        EXPECT_EQ(Settings.DirFiles.Count(), 0);
    }
}

TEST_F(MigrateTest, AnExternalBbbThatCannotBeOpenedGivesNoArchiversButTheRestIsDone)
{
    // A socket exists and is no directory, but cannot be opened as a file.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "bbbs/external.bbb");
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    WriteFile("bbbs/filedirg.001", "x");
    AddType("ZIP", "PKZip", "0", "PK");
    RunMigration(Chars("bbbs") + K{KeyCode::Enter, KeyCode::Enter});
    // The file types stay exactly as they were, and no counter moves.
    EXPECT_EQ(AllTypes(), (std::vector<TypeFields>{{"ZIP", "PKZip", "0", "PK"}}));
    ExpectCounts(0, 0);
    // Unlike a missing external.bbb, an unreadable one still lets the dirfile search and the user
    // file go ahead.
    EXPECT_EQ(AllDirFiles(), std::vector<std::string>{"bbbs\\filedirg.001"});
    EXPECT_EQ(Settings.userfile.Str(), "bbbs\\main\\bbbsusr.dat");
}

TEST_F(MigrateTest, TheSampleInstallationAgainstTheDemoConfiguration)
{
    const std::filesystem::path source = ZAZIZE_SOURCE_DIR;
    // Removes the empty bbbs directory made by SetUp, so the copy can create it.
    std::filesystem::remove("bbbs");
    std::filesystem::copy(source / "examples" / "bbbs", "bbbs", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(source / "examples" / "demo" / "kor.cfg", "kor.cfg");
    ASSERT_TRUE(LoadConfig());
    // The counts before the migration, so the new entries can be found after the ones kor.cfg
    // already held.
    const std::uint8_t typesBefore = Settings.FileTypes.Count();
    const std::uint8_t dirfilesBefore = Settings.DirFiles.Count();
    RunMigration(Chars("bbbs") + K{KeyCode::Enter, KeyCode::Enter});
    // Two archivers are new, and three match types the demo configuration already holds.
    ExpectCounts(2, 3);
    EXPECT_EQ(DirFilesNew, 2);
    ASSERT_EQ(Settings.FileTypes.Count(), typesBefore + 2);
    EXPECT_EQ(Fields(Settings.FileTypes[1]), (TypeFields{"ZIP", "PKZip", "00", "504B0304", "pkzip -ex %1 @%2",
                                                         "zip -9 -q %1 -@ < %2", "pkunzip -o %1 %2",
                                                         "unzip -o -qq %1 %2"}));
    // New file types are appended after the existing ones.
    EXPECT_EQ(Settings.FileTypes[typesBefore + 1].name.Str(), "Migrated from BBBS - LHA");
    EXPECT_EQ(Settings.FileTypes[typesBefore + 2].name.Str(), "Migrated from BBBS - HA");
    EXPECT_EQ(Settings.FileTypes[typesBefore + 2].archive_dos.Str(), "ha a21 %1 %2");
    ASSERT_EQ(Settings.DirFiles.Count(), dirfilesBefore + 2);
    EXPECT_EQ(Settings.DirFiles[dirfilesBefore + 1].path.Str(), "bbbs\\filedirg.001");
    EXPECT_EQ(Settings.DirFiles[dirfilesBefore + 2].path.Str(), "bbbs\\filedirc.001");
}

// Korvane's drive C is a directory here: a BBBS path typed as Korvane sees
// it is found through the map and stored as typed, in DOS form; the same
// installation typed as a path of this machine is stored joined with "/".
TEST_F(MigrateTest, DosPathsThroughTheDriveMapAndPathsOfThisMachine)
{
    const DriveMapScope drives;
    // The directory mapped as drive C; the installation sits in it as "BBBS" in capitals.
    const std::filesystem::path driveC = dir.Path() / "dos" / "c";
    WriteSampleInstallation(driveC / "BBBS");
    MapDrive('c', driveC.string());
    // Lower-cased because every stored path is lower-cased; the path of the temporary directory
    // may hold capitals.
    const std::string here = LowerString(dir.Path().string()).Str();  // the temporary name has capitals
    const struct {
        std::string typed;
        std::string stored;  // the directory as stored, with its separator
        std::string userfile;
    } cases[] = {
        {"c:\\bbbs", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {"C:/BBBS", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {"C:\\BBBS\\", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        // Stored as searched: from the drive's root, never above it.
        {"c:bbbs", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {"C:BBBS", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {"c:\\..\\..\\bbbs", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {"c:\\bbbs\\main\\..\\.", "c:\\bbbs\\", "c:\\bbbs\\main\\bbbsusr.dat"},
        {dir.Path().string() + "/dos/c/BBBS", here + "/dos/c/bbbs/", here + "/dos/c/bbbs/main/bbbsusr.dat"},
        {dir.Path().string() + "/dos/c/BBBS/", here + "/dos/c/bbbs/", here + "/dos/c/bbbs/main/bbbsusr.dat"},
        {"dos/c\\bbbs", "dos/c/bbbs/", "dos/c/bbbs/main/bbbsusr.dat"},
        {"dos\\c\\bbbs", "dos\\c\\bbbs\\", "dos\\c\\bbbs\\main\\bbbsusr.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetSettings();
        RunMigration(Chars(c.typed) + K{KeyCode::Enter, KeyCode::Enter});
        EXPECT_EQ(BbbsPath.Str(), c.stored);
        // The dirfiles and user file are built from the stored path, so they have its separators
        // too.
        EXPECT_EQ(AllDirFiles(), (std::vector<std::string>{c.stored + "filedirg.001", c.stored + "filedirc.001"}));
        EXPECT_EQ(Settings.userfile.Str(), c.userfile);
        ExpectCounts(2, 0);
    }

    // What is stored is what Korvane opens: c:\bbbs\... in kor.cfg.
    ResetSettings();
    RunMigration(Chars("C:/BBBS") + K{KeyCode::Enter, KeyCode::Enter});
    const std::string saved = ComposeConfig(Settings);
    // The saved dirfile lines hold the DOS form, not the directory path on this machine.
    EXPECT_NE(saved.find("\r\ndirfile=c:\\bbbs\\filedirg.001\r\ndirfile=c:\\bbbs\\filedirc.001\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\r\nuserfile=c:\\bbbs\\main\\bbbsusr.dat\r\n"), std::string::npos);
}

// Without a map for its letter a DOS path means a directory named "c:" here,
// as it always has: external.bbb is not found and nothing changes.
TEST_F(MigrateTest, ADriveWithoutAMapIsNotFound)
{
    const DriveMapScope drives;
    WriteSampleInstallation(dir.Path() / "dos" / "c" / "bbbs");
    // Maps only D, so c: has no mapping.
    MapDrive('D', (dir.Path() / "dos" / "c").string());  // another letter
    // Both spellings of drive C fail the same way.
    for (const char* typed : {"c:\\bbbs\r", "C:/BBBS\r"}) {
        SCOPED_TRACE(typed);
        StepHost host({[typed] { HeadlessScreen::Type(typed); },
                       [] {
                           EXPECT_EQ(ScreenText(15, 20, 66), "Could not find external.bbb in specified path..");
                           PushKeyCode(KeyCode::Enter);
                       }});
        HostScope scope(&host);
        MigrateFromBbbs();
        EXPECT_TRUE(Settings.userfile.Empty());
        EXPECT_EQ(Settings.DirFiles.Count(), 0);
        EXPECT_EQ(Settings.FileTypes.Count(), 0);
    }
    // Without a map, HostPath only turns the backslash into "/" and keeps "c:" as part of the
    // name.
    EXPECT_EQ(HostPath("c:\\bbbs"), "c:/bbbs");
}

// Dirfiles whose path passes 50 characters: none is stored, the message after
// the status box says how many were left out and why, and a second migration
// adds nothing either.
TEST_F(MigrateTest, LeftOutDirFilesAreToldAfterTheStatusBox)
{
    const std::string deep(40, 'd');
    // Each dirfile path is 5 + 40 + 1 + 12 = 58 characters, over 50. The .bak file does not match,
    // which leaves three files: filedirg.001, filedirc.001 and filedirc.002.
    WriteSampleInstallation("bbbs/" + deep);
    WriteFile("bbbs/" + deep + "/filedirc.002", "x");
    const std::string typed = "bbbs\\" + deep;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        StepHost host({[&typed] { HeadlessScreen::Type(typed + "\r"); },
                       [] {
                           // The status box shows no new dirfile.
                           EXPECT_EQ(ScreenText(9, 25, 75), " DirFiles;  New    : 0" + std::string(29, ' '));
                           // Closing the status box brings up the left-out message.
                           PushKeyCode(KeyCode::Enter);
                       },
                       [] {
                           const std::string message = "DirFiles left out (path over 50 characters): 3";
                           EXPECT_EQ(ScreenText(14, 19, 31), "┌══┤InfoBox├═");
                           EXPECT_EQ(ScreenText(15, 19, 69), "║ " + message + "  ║");
                           EXPECT_TRUE(AttrsAre(15, 21, 66, 0x2F));
                           PushKeyCode(KeyCode::Esc);
                       }});
        HostScope scope(&host);
        const CellBuffer before = ScreenCells();
        MigrateFromBbbs();
        EXPECT_EQ(ScreenCells(), before);
        EXPECT_FALSE(ScreenSaved());
        EXPECT_FALSE(KeyPressed());
        EXPECT_EQ(Settings.DirFiles.Count(), 0);
        EXPECT_EQ(DirFilesNew, 0);
        // Still 3 after the second run rather than 6, so the count starts again in each migration.
        EXPECT_EQ(DirFilesLeftOut, 3u);
        // The user file is still set even though every dirfile was left out.
        EXPECT_EQ(Settings.userfile.Str(), typed + "\\main\\bbbsusr.dat");
    }
    // The message for a count of 1, built without running a migration.
    EXPECT_EQ(LeftOutMessage(1), "DirFiles left out (path over 50 characters): 1");
}
