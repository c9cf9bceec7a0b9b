// The DOS-name layer: name conversion, path mapping, wildcard search, files
// and text lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/dos_files.h"

namespace {

using config_test::RunErrorCode;
using config_test::TempCwd;
using config_test::WriteFile;

TEST(DosNames, Cp437AndUtf8BothWays)
{
    EXPECT_EQ(Cp437ToUtf8("KOR.CFG"), "KOR.CFG");
    EXPECT_EQ(Cp437ToUtf8("k\x94r"), "k\xC3\xB6r");            // ö
    EXPECT_EQ(Cp437ToUtf8("\xB0\xE1"), "\xE2\x96\x91\xC3\x9F");  // ░ ß
    EXPECT_EQ(Utf8ToCp437("k\xC3\xB6r"), "k\x94r");
    EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");          // € is not in the code page
    EXPECT_EQ(Utf8ToCp437("a\xFF" "b"), "a?b");            // not UTF-8
    EXPECT_EQ(Utf8ToCp437("a\xC3"), "a?");                 // cut short
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(DosNames, HostPath)
{
    TempCwd tmp;
    std::filesystem::create_directories("Sub/deeper");
    WriteFile("Sub/deeper/Kor.Cfg", "x");
    WriteFile("k\xC3\xB6r.cfg", "x");  // kör.cfg on the host
    WriteFile("exact.txt", "x");
    WriteFile("TWIN.b", "x");
    WriteFile("twin.B", "x");
    const std::string abs = tmp.Dir().string();

    const struct {
        std::string dos;
        std::string host;
    } cases[] = {
        {"exact.txt", "exact.txt"},
        {"EXACT.TXT", "exact.txt"},
        {"sub\\DEEPER\\kor.cfg", "Sub/deeper/Kor.Cfg"},
        {"sub/deeper/KOR.CFG", "Sub/deeper/Kor.Cfg"},
        {"SUB\\\\deeper\\", "Sub/deeper/"},
        {"K\x99R.CFG", "k\xC3\xB6r.cfg"},                 // KÖR.CFG finds kör.cfg
        {"missing\\SUB\\x", "missing/SUB/x"},             // the rest stays as given
        {"sub\\MISSING.TXT", "Sub/MISSING.TXT"},
        {"twin.b", "TWIN.b"},                             // the smallest match wins
        {".\\exact.txt", "./exact.txt"},
        {"", ""},
        {abs + "\\SUB\\deeper", abs + "/Sub/deeper"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

// Drives mapped to host directories: a DOS name on a mapped drive is taken
// against that directory, with the same lookup without regard to case;
// an unmapped drive letter stays a plain name.
// A DOS path read from its drive's root, as DOS reads it.
TEST(DosNames, DosRootedPath)
{
    const struct {
        const char* dos;
        const char* rooted;
    } cases[] = {
        {"c:\\..\\..\\m1\\bbbs", "c:\\m1\\bbbs"},
        {"c:\\bbbs\\..\\..\\x\\", "c:\\x\\"},
        {"C:BBBS", "C:\\BBBS"},
        {"C:BBBS\\", "C:\\BBBS\\"},
        {"c:/bbbs//main/", "c:\\bbbs\\main\\"},
        {"c:\\bbbs\\.", "c:\\bbbs\\"},
        {"c:\\bbbs\\main\\..", "c:\\bbbs\\"},
        {"c:bbbs.", "c:\\bbbs."},
        {"c:", "c:\\"},
        {"c:..", "c:\\"},
        {"d:\\", "d:\\"},
        // Not DOS paths with a drive: as they are.
        {"..\\bbbs", "..\\bbbs"},
        {"/srv/../bbbs", "/srv/../bbbs"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DosRootedPath(c.dos), c.rooted) << c.dos;
}

TEST(DosNames, HostPathThroughTheDriveMap)
{
    TempCwd tmp;
    std::filesystem::create_directories("dos/c/BBBS/Main");
    WriteFile("dos/c/BBBS/External.BBB", "x");
    const std::string c = (tmp.Dir() / "dos" / "c").string();
    ClearDriveMap();
    MapDrive('c', c);
    MapDrive('D', "/srv/d/");
    MapDrive('1', "/nowhere");  // no drive
    EXPECT_EQ(DriveDirectory('C'), c);
    EXPECT_EQ(DriveDirectory('c'), c);
    EXPECT_EQ(DriveDirectory('1'), "");
    EXPECT_EQ(DriveDirectory('E'), "");

    const struct {
        std::string dos;
        std::string host;
    } cases[] = {
        {"c:\\bbbs\\external.bbb", c + "/BBBS/External.BBB"},
        {"C:/BBBS/MAIN/bbbsusr.dat", c + "/BBBS/Main/bbbsusr.dat"},
        {"c:\\\\bbbs\\", c + "/BBBS/"},
        {"C:bbbs", c + "/BBBS"},  // no current directory per drive: from the root
        // ".." as DOS reads it: never above the drive's root.
        {"c:\\..\\..\\bbbs\\external.bbb", c + "/BBBS/External.BBB"},
        {"c:\\bbbs\\main\\..\\.\\external.bbb", c + "/BBBS/External.BBB"},
        {"c:..\\bbbs", c + "/BBBS"},
        {"c:\\..", c + "/"},
        {"c:", c + "/"},
        {"c:\\", c + "/"},
        {"d:\\x\\y.txt", "/srv/d/x/y.txt"},
        {"e:\\bbbs", "e:/bbbs"},  // not mapped: a name like any other
        {"1:\\bbbs", "1:/bbbs"},
        {"bbbs\\c:", "bbbs/c:"},
    };
    for (const auto& tc : cases) EXPECT_EQ(HostPath(tc.dos), tc.host) << tc.dos;
    EXPECT_EQ(FindDosFiles("c:\\bbbs", "*.bbb"), std::vector<std::string>{"External.BBB"});

    MapDrive('C', "");
    EXPECT_EQ(HostPath("c:\\bbbs"), "c:/bbbs");
    ClearDriveMap();
    EXPECT_EQ(HostPath("d:\\x"), "d:/x");
    EXPECT_TRUE(HasDriveLetter("z:"));
    EXPECT_TRUE(HasDriveLetter("C:/"));
    EXPECT_FALSE(HasDriveLetter("c"));
    EXPECT_FALSE(HasDriveLetter("1:"));
    EXPECT_FALSE(HasDriveLetter("\\c:"));
}

TEST(DosNames, FollowLinks)
{
    TempCwd tmp;
    std::filesystem::create_directories("a/b");
    WriteFile("a/b/kor.cfg", "x");
    std::filesystem::create_symlink("b/kor.cfg", "a/one");
    std::filesystem::create_symlink("../one", "a/b/two");
    std::filesystem::create_symlink((tmp.Dir() / "a" / "b" / "kor.cfg").string(), "abs");
    std::filesystem::create_symlink("loop", "loop");
    std::filesystem::create_symlink("missing/new.cfg", "dangling");
    const struct {
        std::string path;
        std::string followed;
        int error;
    } cases[] = {
        {"a/b/kor.cfg", "a/b/kor.cfg", 0},
        {"a/one", "a/b/kor.cfg", 0},
        {"a/b/two", "a/b/../b/kor.cfg", 0},
        {"abs", (tmp.Dir() / "a" / "b" / "kor.cfg").string(), 0},
        {"dangling", "missing/new.cfg", 0},
        {"none", "none", 0},
        {"loop", "loop", ELOOP},
    };
    for (const auto& c : cases) {
        int err = -1;
        EXPECT_EQ(FollowLinks(c.path, err), c.followed) << c.path;
        EXPECT_EQ(err, c.error) << c.path;
    }
    EXPECT_EQ(HostDirectoryOf("a/b/kor.cfg"), "a/b/");
    EXPECT_EQ(HostDirectoryOf("/kor.cfg"), "/");
    EXPECT_EQ(HostDirectoryOf("kor.cfg"), "");
}

TEST(DosNames, WildcardMatch)
{
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"filedirg.*", "filedirg.1", true},
        {"filedirg.*", "FILEDIRG.123", true},
        {"FILEDIRG.*", "filedirg.1", true},
        {"filedirg.*", "filedirg", true},       // no extension at all
        {"filedirg.*", "filedirc.1", false},
        {"filedirg.*", "filedirg2.1", false},
        {"*.*", "anything", true},
        {"*.*", "a.b.c", true},
        {"*", "x.y", true},
        {"file?irg.1", "fileDirg.1", true},
        {"file?irg.1", "filirg.1", false},      // ? is exactly one character
        {"*.bbb", "external.bbb", true},
        {"*.bbb", "external.bbbx", false},
        {"ext*al.bbb", "external.bbb", true},
        {"k\x99r*", "k\x94rvane", true},        // accented capitals fold too
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DosNames, FindDosFilesListsOrdinaryFilesSorted)
{
    TempCwd tmp;
    std::filesystem::create_directory("bbbs");
    for (const char* n : {"filedirg.2", "FILEDIRG.10", "filedirg.1", "filedirc.1", ".filedirg.9", "notes.txt"})
        WriteFile(std::filesystem::path("bbbs") / n, "x");
    std::filesystem::create_directory("bbbs/filedirg.dir");
    std::filesystem::create_symlink("filedirg.1", "bbbs/filedirg.lnk");   // a link to a file counts
    std::filesystem::create_symlink("nowhere", "bbbs/filedirg.bad");      // a dangling one does not
    WriteFile("bbbs/filedirg.\xC3\xB6", "x");                              // filedirg.ö

    const std::vector<std::string> want{"FILEDIRG.10", "filedirg.1", "filedirg.2", "filedirg.lnk",
                                        "filedirg.\x94"};  // by byte value, 0x94 after the letters
    EXPECT_EQ(FindDosFiles("BBBS", "FILEDIRG.*"), want);

    EXPECT_EQ(FindDosFiles(tmp.Dir().string() + "\\bbbs", "filedirc.*").size(), 1u);
    EXPECT_TRUE(FindDosFiles("nodir", "*.*").empty());
    std::filesystem::current_path("bbbs");
    EXPECT_EQ(FindDosFiles("", "*.txt").size(), 1u);
}

TEST(DosFile, OpenReadReportsTheError)
{
    TempCwd tmp;
    WriteFile("f.txt", "x");
    std::filesystem::create_directory("d");
    DosFile f;
    EXPECT_EQ(f.OpenRead("missing"), ENOENT);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.OpenRead("d"), EISDIR);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.OpenRead("f.txt"), 0);
    EXPECT_TRUE(f.IsOpen());
    DosFile g = std::move(f);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(g.IsOpen());
    EXPECT_EQ(g.Close(), 0);
    EXPECT_FALSE(g.IsOpen());
}

// Only regular files are read: a named pipe must not hang the open and a
// device such as /dev/zero must not be read for ever, so both, and a socket,
// count as files that cannot be opened, also behind a symbolic link.
TEST(DosFile, OpenReadTakesOnlyRegularFiles)
{
    TempCwd tmp;
    WriteFile("f.txt", "x\r\n");
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "sock");
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);
    std::filesystem::create_symlink("/dev/zero", "zero");
    std::filesystem::create_symlink("pipe", "pipe.lnk");
    std::filesystem::create_symlink("f.txt", "f.lnk");
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"pipe", ENXIO}, {"pipe.lnk", ENXIO}, {"sock", ENXIO}, {"zero", ENXIO},
        {"/dev/null", ENXIO}, {"f.lnk", 0}, {"f.txt", 0},
    };
    for (const auto& c : cases) {
        DosFile f;
        EXPECT_EQ(f.OpenRead(c.name), c.error) << c.name;
        EXPECT_EQ(f.IsOpen(), c.error == 0) << c.name;
    }
    // A regular file opens for ordinary, blocking reads.
    DosFile f;
    ASSERT_EQ(f.OpenRead("f.txt"), 0);
    EXPECT_EQ(::fcntl(f.Fd(), F_GETFL) & O_NONBLOCK, 0);
    LineReader r(f);
    std::string_view line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(r.ReadLine(line));
}

std::vector<std::string> SplitLines(std::string_view bytes)
{
    LineReader r(bytes);
    std::vector<std::string> lines;
    std::string_view line;
    while (r.ReadLine(line)) lines.emplace_back(line);
    return lines;
}

std::vector<std::string> SplitFileLines(const std::string& path)
{
    DosFile f;
    EXPECT_EQ(f.OpenRead(path), 0);
    LineReader r(f);
    std::vector<std::string> lines;
    std::string_view line;
    while (r.ReadLine(line)) lines.emplace_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LineRules)
{
    const std::string x300(300, 'x');
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"no end on the last line", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"empty file", "", {}},
        {"Ctrl-Z ends the file", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"Ctrl-Z at a line start", "a\r\n\x1A" "b", {"a"}},
        {"Ctrl-Z first", "\x1A" "a", {}},
        {"tab and NUL are characters", std::string("a\tb\0c\r\n", 7), {std::string("a\tb\0c", 5)}},
        {"255-character cut", x300 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"exactly 255", std::string(255, 'y') + "\rz", {std::string(255, 'y'), "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.what;
}

// The number of each line read, and of the Ctrl-Z's line when one ends the
// file (0 otherwise).
std::vector<std::size_t> LineNumbers(LineReader& r)
{
    std::vector<std::size_t> numbers;
    std::string_view line;
    while (r.ReadLine(line)) numbers.push_back(r.LineNumber());
    numbers.push_back(r.CtrlZBeganLine() || r.TextAfterCtrlZ() ? r.LineNumber() : 0);
    return numbers;
}

std::vector<std::size_t> LineNumbers(std::string_view bytes)
{
    LineReader r(bytes);
    return LineNumbers(r);
}

// Lines are numbered as grep -n numbers them: only an LF begins a new
// number, whatever the reader splits at.
TEST(LineReader, LineNumbersCountLfsAsGrepDoes)
{
    using Numbers = std::vector<std::size_t>;
    const struct {
        const char* what;
        std::string bytes;
        Numbers numbers;  // of each line, then of the Ctrl-Z's line or 0
    } cases[] = {
        {"CR LF", "a\r\nb\r\nc\r\n", {1, 2, 3, 0}},
        {"lone LF", "a\nb\n", {1, 2, 0}},
        {"a lone CR splits a line but keeps its number", "a\rb\r\nc\r\n", {1, 1, 2, 0}},
        {"a file of lone CRs is one line", "a\rb\rc\r", {1, 1, 1, 0}},
        {"CR CR LF: the empty piece shares the number", "a\r\r\nb\r\r\nc", {1, 1, 2, 2, 3, 0}},
        {"LF CR: the CR begins line 2", "a\n\rb", {1, 2, 2, 0}},
        {"empty lines", "\r\n\n\r\nx", {1, 2, 3, 4, 0}},
        {"Ctrl-Z inside a line", "a\r\nb\x1A" "c\r\n", {1, 2, 2}},
        {"Ctrl-Z at a line start", "a\r\n\x1A" "b", {1, 2}},
        {"a cut line is one line", std::string(300, 'x') + "\r\nnext\r\n", {1, 2, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(LineNumbers(c.bytes), c.numbers) << c.what;
}

// Lines that cross the file's read buffer come out as from memory.
TEST(LineReader, FileAgreesWithMemoryAcrossBuffers)
{
    TempCwd tmp;
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '=', ' ', '\r', '\n', '\r', '\n'};
    for (std::size_t size : {65535u, 65536u, 65537u, 200000u}) {
        std::string bytes(size, 'a');
        for (char& c : bytes) c = alphabet[rng() % sizeof alphabet];
        // A long line, and CR LF split at the buffer boundary.
        bytes.replace(1000, 400, std::string(400, 'L'));
        bytes[65535] = '\r';
        if (size > 65536) bytes[65536] = '\n';
        WriteFile("lines.txt", bytes);
        EXPECT_EQ(SplitFileLines("lines.txt"), SplitLines(bytes)) << "size " << size;
        DosFile f;
        ASSERT_EQ(f.OpenRead("lines.txt"), 0);
        LineReader r(f);
        const std::vector<std::size_t> numbers = LineNumbers(r);
        EXPECT_EQ(numbers, LineNumbers(bytes)) << "size " << size;
        ASSERT_GE(numbers.size(), 2u);
        EXPECT_EQ(numbers[numbers.size() - 2], 1 + std::count(bytes.begin(), bytes.end() - 1, '\n'))
            << "the last line's number is one more than the LFs before it";
    }
    std::string longLine(70000, 'q');
    WriteFile("long.txt", longLine + "\r\nend");
    EXPECT_EQ(SplitFileLines("long.txt"), (Lines{std::string(255, 'q'), "end"}));
}

TEST(LineReader, ReadErrorEndsTheProgram)
{
    TempCwd tmp;
    std::filesystem::create_directory("d");
    DosFile f;
    f.Adopt(::open("d", O_RDONLY));  // reading a directory fails with EISDIR
    ASSERT_TRUE(f.IsOpen());
    LineReader r(f);
    std::string_view line;
    EXPECT_EQ(RunErrorCode([&] { r.ReadLine(line); }), EISDIR);
}

}  // namespace
