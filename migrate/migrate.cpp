#include "migrate/migrate.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "config/text_routines.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "screen/file_names.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

String255 BbbsPath;
std::uint8_t ArchiversNew = 0;
std::uint8_t ArchiversUpdated = 0;
std::uint8_t DirFilesNew = 0;
unsigned DirFilesLeftOut = 0;

namespace {

constexpr std::string_view NoExternalBbb = "Could not find external.bbb in specified path..";
constexpr std::string_view NewTypePrefix = "Migrated from BBBS - ";
constexpr int PathHelp = 113;

String255 Joined(std::string_view a, std::string_view b)
{
    String255 s(a);
    s.Append(b);
    return s;
}

// One key press, whatever key (an extended key is read with its scan code),
// or a click on the box in front.
void WaitForAnyKey(int x1, int y1, int x2, int y2)
{
    WaitForKeyOrClickIn(x1, y1, x2, y2);
}

// A line that carries a value: not empty, and not starting with a comment
// mark, a blank or a section header's bracket.
bool IsDataLine(const String255& line)
{
    const std::uint8_t c = line.At(1);
    return !line.Empty() && c != ';' && c != ' ' && c != '[';
}

// A line that ends any section.
bool IsHeaderLine(const String255& line)
{
    return !line.Empty() && line.At(1) == '[';
}

// external.bbb line by line, one line ahead, so that whether the file is at
// its end is known as soon as its last line has been read. Reading at the
// end gives an empty line.
class BbbLines {
public:
    explicit BbbLines(const DosFile& file) : reader_(file) { Advance(); }

    bool AtEnd() const { return !has_next_; }
    void ReadNext()
    {
        if (has_next_) {
            Current = next_;
            Advance();
        } else {
            Current.Clear();
        }
    }
    // Reads on until the current line is one of the headers or the file ends.
    void FindHeader(std::string_view header, std::string_view other)
    {
        while (Current != header && Current != other && !AtEnd()) ReadNext();
    }

    String255 Current;

private:
    void Advance()
    {
        std::string_view line;
        has_next_ = reader_.ReadLine(line);
        if (has_next_) next_ = line;
    }

    LineReader reader_;
    String255 next_;
    bool has_next_ = false;
};

// Sections 2 to 6: a data line for archiver n goes into these fields.
using StoreLine = void (*)(FileType&, const String255&);

void StoreIdent(FileType& t, const String255& line)
{
    const std::string_view v = line.View();
    const std::size_t comma = v.find(',');
    if (comma == std::string_view::npos) {
        t.recognition_offset.Clear();
        t.recognition_bytes = v;
    } else {
        t.recognition_offset = v.substr(0, comma);
        t.recognition_bytes = v.substr(comma + 1);
    }
}
void StorePackDos(FileType& t, const String255& line) { t.archive_dos = line; }
void StorePackOs2(FileType& t, const String255& line) { t.archive_os2 = line; }
void StoreUnpackDos(FileType& t, const String255& line) { t.expand_dos = line; }
void StoreUnpackOs2(FileType& t, const String255& line) { t.expand_os2 = line; }

struct ArchiverSection {
    std::string_view header;
    std::string_view other_header;  // the older name of the same section, or the same again
    StoreLine store;
};

constexpr std::string_view ExtHeader = "[af_ext]";
constexpr std::array<ArchiverSection, 5> ArchiverSections{{
    {"[af_ident]", "[af_ident]", StoreIdent},
    {"[af_pack2]", "[af_pack]", StorePackDos},
    {"[af_pack2.os2]", "[af_pack.os2]", StorePackOs2},
    {"[af_unpack]", "[af_unpack]", StoreUnpackDos},
    {"[af_unpack.os2]", "[af_unpack.os2]", StoreUnpackOs2},
}};

// The file type of an extension: the first whose extension is the whole of it.
std::uint8_t FileTypeOfExtension(const String255& extension)
{
    for (std::uint8_t i = 1; i <= Settings.FileTypes.Count(); ++i)
        if (Settings.FileTypes[i].extension == extension.View()) return i;
    return 0;
}

}  // namespace

void ReadExternalBbb()
{
    DosFile file;
    // The migration has checked that the file exists; one that cannot be
    // opened all the same gives no archivers. Read errors end the program.
    if (file.OpenRead(HostPath(Joined(BbbsPath.View(), "external.bbb").View())) != 0) return;
    BbbLines bbb(file);

    // Archiver n stands for file type archivers[n - 1]; 0 where the file-type
    // list was full and it has none.
    std::array<std::uint8_t, MaxArchivers> archivers{};
    std::size_t n = 0;

    bbb.FindHeader(ExtHeader, ExtHeader);
    do {
        bbb.ReadNext();
        if (IsDataLine(bbb.Current) && n < MaxArchivers) {
            const String255 extension = UpperCase(bbb.Current);
            std::uint8_t type = FileTypeOfExtension(extension);
            if (type != 0) {
                ++ArchiversUpdated;
            } else if (FileType* added = Settings.FileTypes.Add()) {
                added->extension = extension;
                added->name = Joined(NewTypePrefix, extension.View());
                type = Settings.FileTypes.Count();
                ++ArchiversNew;
            }
            archivers[n++] = type;
        }
    } while (!IsHeaderLine(bbb.Current) && !bbb.AtEnd());

    for (const ArchiverSection& section : ArchiverSections) {
        std::size_t j = 0;
        bbb.FindHeader(section.header, section.other_header);
        do {
            bbb.ReadNext();
            if (IsDataLine(bbb.Current) && j < n) {
                if (const std::uint8_t type = archivers[j++]; type != 0)
                    section.store(Settings.FileTypes[type], bbb.Current);
            }
        } while (!IsHeaderLine(bbb.Current) && !bbb.AtEnd() && j < n);
    }
}

String255 BbbsDirectory(const String255& typed)
{
    const std::string_view text = typed.View();
    const bool dos = HasDriveLetter(text);
    // A DOS path as DOS reads it, which is where it is searched.
    String255 dir = dos ? String255(DosRootedPath(text)) : typed;
    if (dir.Empty()) return dir;
    const char separator = !dos && text.find('/') != std::string_view::npos ? '/' : '\\';
    const char other = separator == '/' ? '\\' : '/';
    if (dos || separator == '/') {
        for (std::size_t i = 1; i <= dir.Length(); ++i)
            if (dir.At(i) == static_cast<std::uint8_t>(other)) dir.Set(i, separator);
    }
    if (dir.Last() != static_cast<std::uint8_t>(separator)) dir.Append(separator);
    return dir;
}

void FindBbbsDirFiles(std::string_view pattern)
{
    BbbsPath = LowerString(BbbsPath);
    for (const std::string& found : FindDosFiles(BbbsPath.View(), pattern)) {
        // In lower case, as kor.cfg's reader holds every dirfile: a FILEDIRG.001
        // on disk is then the same entry when a later run migrates again.
        const String255 name = LowerString(found);
        if (name.View() == "filedirg.bak") continue;
        const std::string path = std::string(BbbsPath.View()) + std::string(name.View());
        if (path.size() > decltype(DirFile::path)::Capacity) {
            ++DirFilesLeftOut;
            continue;
        }
        const bool known = std::any_of(Settings.DirFiles.begin(), Settings.DirFiles.end(),
                                       [&](const DirFile& d) { return d.path.View() == path; });
        if (known) continue;
        if (DirFile* added = Settings.DirFiles.Add()) {
            added->path = path;
            ++DirFilesNew;
        }
    }
}

void SetBbbsUserFile()
{
    const char separator = static_cast<char>(BbbsPath.Last());
    String255 userfile = BbbsPath;
    userfile.Append("main");
    userfile.Append(separator == '/' ? '/' : '\\');
    userfile.Append("bbbsusr.dat");
    Settings.userfile = userfile;
}

std::string LeftOutMessage(unsigned leftOut)
{
    return "DirFiles left out (path over " + std::to_string(decltype(DirFile::path)::Capacity) +
           " characters): " + std::to_string(leftOut);
}

void ShowMigrateStatus()
{
    SaveScreen();
    DrawBox(24, 6, 76, 10, 0x2F, 15, 3, "Migrate Status");
    DrawShadow(24, 6, 76, 10);
    WriteAt(26, 7, 0x2F, Joined("Archivers; New    : ", IntToText(ArchiversNew).View()).View());
    WriteAt(26, 8, 0x2F, Joined("           Updated: ", IntToText(ArchiversUpdated).View()).View());
    WriteAt(26, 9, 0x2F, Joined("DirFiles;  New    : ", IntToText(DirFilesNew).View()).View());
    WaitForAnyKey(24, 6, 76, 10);
    RestoreScreen();
    if (DirFilesLeftOut > 0) {
        const std::string message = LeftOutMessage(DirFilesLeftOut);
        InfoBox(message);
        const InfoBoxSpan box = InfoBoxPlace(message);
        WaitForAnyKey(box.x1, box.y1, box.x2, box.y2);
        RestoreScreen();
    }
}

bool MigrateWork(const String255& typed, const StepShown& step_begins, const StepShown& step_ends)
{
    ArchiversNew = 0;
    ArchiversUpdated = 0;
    DirFilesNew = 0;
    DirFilesLeftOut = 0;
    BbbsPath = BbbsDirectory(typed);
    if (BbbsPath.Empty() || !FileExists(Joined(BbbsPath.View(), "external.bbb"))) return false;

    const auto step = [&](std::string_view message, auto&& work) {
        if (step_begins) step_begins(message);
        work();
        if (step_ends) step_ends(message);
    };
    step("Getting archivers...", [] { ReadExternalBbb(); });
    step("Searching for dirfiles...", [] {
        FindBbbsDirFiles("filedirg.*");
        FindBbbsDirFiles("filedirc.*");
    });
    step("Setting up variables...", [] { SetBbbsUserFile(); });
    return true;
}

void MigrateFromBbbs()
{
    SaveScreen();
    BbbsPath.Clear();
    DrawBox(24, 7, 76, 9, 0x3F, 15, 3, "BBBS-Path");
    DrawShadow(24, 7, 76, 9);
    FieldCount = 0;
    ArchiversNew = 0;
    ArchiversUpdated = 0;
    DirFilesNew = 0;
    DirFilesLeftOut = 0;
    QuickHelp(PathHelp);
    EditLine(BbbsPath, BbbsPath, 50, 255, 25, 8, 3, 0, '.', false);
    RestoreScreen();
    if (BbbsPath.Empty()) return;

    // Each step announced in a message box, shown before the work it names.
    const bool found = MigrateWork(
        BbbsPath, [](std::string_view message) { InfoBox(message); }, [](std::string_view) { RestoreScreen(); });
    if (!found) {
        InfoBox(NoExternalBbb);
        const InfoBoxSpan box = InfoBoxPlace(NoExternalBbb);
        WaitForAnyKey(box.x1, box.y1, box.x2, box.y2);
        RestoreScreen();
        return;
    }
    ShowMigrateStatus();
}
