#include "config/config_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "config/config_reader.h"
#include "config/text_routines.h"
#include "platform/dos_files.h"
#include "platform/program_exit.h"
#include "screen/file_names.h"

SaveFailure InjectedSaveFailure;

namespace {

constexpr std::string_view EmptyBoxLine = "  :                                                                      :";
constexpr std::string_view BottomBoxLine = "  :......................................................................:";

constexpr std::array<std::string_view, 15> TitleBox{
    "  ........................................................................",
    "  :  ##   ## .#####. ######.    .###### .#####. ##.  ## ###### ## .######:",
    "  :  ##  ##  ##   ## ##   ##    ##      ##   ## ###  ## ##     ## ##     :",
    "  :  ## ##   ##   ## ##   ##    ##      ##   ## ###  ## ##     ## ##     :",
    "  :  ####    ##   ## ##   ##    ##      ##   ## ## # ## ##     ## ##     :",
    "  :  ###     ##   ## ######'    ##      ##   ## ## # ## #####  ## ##  ###:",
    "  :  ####    ##   ## ## ##      ##      ##   ## ## # ## ##     ## ##   ##:",
    "  :  ## ##   ##   ## ##  ##     ##      ##   ## ##  ### ##     ## ##   ##:",
    "  :  ##  ##  ##   ## ##   ##    ##      ##   ## ##  ### ##     ## ##   ##:",
    "  :  ##   ## '#####' ##   ##    '###### '#####' ##  '## ##     ## '######:",
    "  :................................................................v1.Ob.:",
    EmptyBoxLine,
    "  :    \"This configuration file is just waaay too readable for me,       :",
    "  :     I have to use the configuration util 'ZAZIZE'!\"  -- Varnum       :",
    BottomBoxLine,
};

constexpr std::array<std::string_view, 10> GlobalVariablesBox{
    "  ..... Global Variables .................................................",
    EmptyBoxLine,
    "  :  dirfile and tmpdir HAVE to be there to make KOR work                :",
    "  :  recycle_bin has to be there to use the recycle-bin feature          :",
    "  :  nuke_msg_file and userfile have to be there for the nuke-feature    :",
    EmptyBoxLine,
    "  :  BBBS333 should be FALSE unless you are using a version of BBBS      :",
    "  :  newer than BBBS v3.33 (WideBeta 9) This is EXTREMELY important!     :",
    EmptyBoxLine,
    BottomBoxLine,
};

constexpr std::array<std::string_view, 21> NukeMethodsBox{
    "  ..... Nuke Methods .....................................................",
    EmptyBoxLine,
    "  : nuke_name                Name of the nuke method                     :",
    "  : nuke_action              Actions for nukemethod (see section below)  :",
    "  : nuke_notify_user_file    File to notify user with by mail            :",
    "  : nuke_notify_sysop_file   File to notify sysop with by mail           :",
    "  : nuke_add_to_description  Line to add to filedescription              :",
    "  : nuke_lookfor             What to look for in desc when auto-nuking   :",
    EmptyBoxLine,
    "  : Nuke Actions must be seperated by a comma (,).                       :",
    EmptyBoxLine,
    "  : erase               Erase file from dir                              :",
    "  : dizit               Install description from diz                     :",
    "  : external <command>  Runs an external command on nuked file           :",
    "  : moveto <bdir>       Move file to BDIR, overrides erase               :",
    "  : notify_user         Notifies uploader about nuke through mail        :",
    "  : notify_sysop        Notifies sysop about nuke through mail           :",
    "  : remove_credits <x>  Removes X times the credit from uploader         :",
    "  : give_credits <x>    Gives X times the credit to uploader             :",
    EmptyBoxLine,
    BottomBoxLine,
};

constexpr std::array<std::string_view, 18> FileTypesBox{
    "  ..... FileTypes ........................................................",
    EmptyBoxLine,
    EmptyBoxLine,
    "  : Most of the lines for this configuration consists of three parts:    :",
    EmptyBoxLine,
    "  : extension.define_what.OS                                             :",
    EmptyBoxLine,
    "  : where EXTENSION    is the extension of the files of this filetype.   :",
    "  :                    If you don't configure offsets and bytes for      :",
    "  :                    recognition, KOR will use only the extension.     :",
    "  :       DEFINE_WHAT  what you want to define                           :",
    "  :       OS           The platform this definition is for (OS2|DOS)     :",
    EmptyBoxLine,
    "  : See KOR.DOC or KOR.INF for more information on this. Or look at the  :",
    "  : settings below. You might even use the configuration utility if you  :",
    "  : can't figure out how to configure the damn filetypes.                :",
    EmptyBoxLine,
    BottomBoxLine,
};

constexpr std::string_view Eol = "\r\n";

class Composer {
public:
    explicit Composer(std::string& out) : out_(out) {}

    void Line(std::string_view text)
    {
        out_ += text;
        out_ += Eol;
    }
    void EmptyLines(int n)
    {
        for (int i = 0; i < n; ++i) out_ += Eol;
    }
    template <std::size_t N>
    void Box(const std::array<std::string_view, N>& lines)
    {
        for (std::string_view l : lines) Line(l);
    }
    void KeyValue(std::string_view key, std::string_view value)
    {
        out_ += key;
        out_ += '=';
        out_ += value;
        out_ += Eol;
    }
    void TextKey(std::string_view key, std::string_view value)
    {
        if (!value.empty()) KeyValue(key, value);
    }
    void Toggle(std::string_view key, bool on) { KeyValue(key, on ? "TRUE" : "FALSE"); }
    // A file-type line: the extension, the suffix with its "=", the value.
    void TypeKey(std::string_view ext, std::string_view suffix, std::string_view value)
    {
        if (value.empty()) return;
        out_ += ext;
        out_ += suffix;
        out_ += value;
        out_ += Eol;
    }
    std::string& Out() { return out_; }

private:
    std::string& out_;
};

void ComposeGlobals(Composer& c, const SettingsRecord& s)
{
    c.TextKey("tempdir", s.tempdir.View());
    c.TextKey("bueddir", s.bueddir.View());
    c.TextKey("logfile", s.logfile.View());
    for (const DirFile& d : s.DirFiles) c.TextKey("dirfile", d.path.View());
    c.TextKey("recycle_bin", s.recycle_bin.View());
    c.TextKey("nuke_msg_file", s.nuke_msg_file.View());
    c.TextKey("userfile", s.userfile.View());
    c.TextKey("colorfile", s.colorfile.View());
    c.TextKey("redirect_ext", s.redirect_ext.View());
    c.TextKey("commentfile", s.commentfile.View());
    c.Toggle("mode50", s.mode50);
    c.Toggle("bbbs333", s.bbbs333);
    c.Toggle("bbbs333_10", s.bbbs333_10);
    c.Toggle("use4dos", s.use4dos);
    c.KeyValue("bbbsregnum", IntToText(s.bbbsregnum).View());
    c.Toggle("strip_hi_diz", s.strip_hi_diz);
    c.Toggle("strip_crlf_diz", s.strip_crlf_diz);
    c.Toggle("strip_multi_space", s.strip_multi_space);
    c.Toggle("show_ext_output", s.show_ext_output);
    c.Toggle("use_area_description", s.use_area_description);
    if (!s.loglevel.Empty()) {
        std::string& out = c.Out();
        out += "loglevel=";
        for (const LogFlagName& f : LogFlagNames) {
            if (!s.loglevel.Has(f.Flag)) continue;
            out += f.Keyword;
            if (f.Flag != LogFlag::EraseFiles) out += ',';
        }
        out += Eol;
    }
}

void ComposeNukeMethod(Composer& c, const NukeMethod& m)
{
    c.KeyValue("nuke_name", m.name.View());
    if (m.erase || m.dizit || !m.moveto.Empty() || m.notify_user || m.notify_sysop ||
        m.remove_credits != 0 || m.give_credits != 0 || !m.external.Empty()) {
        std::string& out = c.Out();
        out += "nuke_action=";
        if (m.erase) out += "erase,";
        if (m.dizit) out += "dizit,";
        if (!m.moveto.Empty()) {
            out += "moveto ";
            out += m.moveto.View();
            out += ',';
        }
        if (m.notify_user) out += "notify_user,";
        if (m.notify_sysop) out += "notify_sysop,";
        if (m.remove_credits != 0) {
            out += "remove_credits ";
            out += IntToText(m.remove_credits).View();
            out += ',';
        }
        if (m.give_credits != 0) {
            out += "give_credits ";
            out += IntToText(m.give_credits).View();
            out += ',';
        }
        if (!m.external.Empty()) {
            out += "external ";
            out += m.external.View();
            out += ',';
        }
        out += Eol;
    }
    c.TextKey("nuke_lookfor", m.lookfor.View());
    c.TextKey("nuke_notify_user_file", m.notify_user_file.View());
    c.TextKey("nuke_notify_sysop_file", m.notify_sysop_file.View());
    c.TextKey("nuke_add_to_description", m.add_to_description.View());
    c.EmptyLines(1);
}

void ComposeFileType(Composer& c, FileType& t)
{
    t.extension = LowerString(t.extension);
    const std::string_view ext = t.extension.View();
    std::string& out = c.Out();
    out += ext;
    out += ".define=";
    if (!t.recognition_bytes.Empty()) {
        out += t.recognition_offset.View();
        out += ',';
        out += t.recognition_bytes.View();
    }
    out += Eol;
    c.TypeKey(ext, ".name=", t.name.View());
    c.TypeKey(ext, ".expand.os2=", t.expand_os2.View());
    c.TypeKey(ext, ".expand.dos=", t.expand_dos.View());
    c.TypeKey(ext, ".archive.os2=", t.archive_os2.View());
    c.TypeKey(ext, ".archive.dos=", t.archive_dos.View());
    c.TypeKey(ext, ".view.os2=", t.view_os2.View());
    c.TypeKey(ext, ".view.dos=", t.view_dos.View());
    c.TypeKey(ext, ".edit.os2=", t.edit_os2.View());
    c.TypeKey(ext, ".edit.dos=", t.edit_dos.View());
    c.TypeKey(ext, ".comment.dos=", t.comment_dos.View());
    c.TypeKey(ext, ".comment.os2=", t.comment_os2.View());
    if (t.desc_length > 0) {
        out += ext;
        out += ".desc=";
        out += t.desc_offset.View();
        out += ',';
        out += IntToText(t.desc_length).View();
        out += Eol;
    }
    c.TypeKey(ext, ".predesc=", t.predesc.View());
    c.EmptyLines(1);
}

bool Injected(SaveStep step, int& err)
{
    if (InjectedSaveFailure.Step != step) return false;
    err = InjectedSaveFailure.Error != 0 ? InjectedSaveFailure.Error : EIO;
    return true;
}

int SaveErrorCode(int err)
{
    if (err == ENOSPC || err == EDQUOT) return ErrDiskFull;
    return err != 0 ? err : EIO;
}

// Removes the new file and ends the program with the error.
[[noreturn]] void FailSave(DosFile& file, const std::string& tempPath, int err)
{
    file.Close();
    ::unlink(tempPath.c_str());
    RunError(SaveErrorCode(err));
}

// Whether the directory's refusal of a new file leaves the plain rewrite of
// the file itself: a directory the user may not write to (EACCES), or one
// that takes no new names (EPERM: immutable, say). A read-only file system
// (EROFS) would refuse the rewrite as well.
bool DirectoryRefusesNewFiles(int err)
{
    return err == EACCES || err == EPERM;
}

// Writes the text over the file itself, for a directory that refuses the new
// file beside it or a file with more than one name: the file keeps its
// inode, owner, mode and links. The room a longer text needs is taken first,
// so that a full disk or quota leaves the old text whole; a failure after
// that can leave the file part-written. Ends the program through RunError on
// any failure; openError, when not 0, is reported in place of the errno of
// a file that cannot be opened for writing.
void RewriteInPlace(const std::string& target, std::string_view text, int openError)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) RunError(SaveErrorCode(openError != 0 ? openError : errno));
    DosFile file;
    file.Adopt(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) RunError(SaveErrorCode(openError != 0 ? openError : ENXIO));

    const auto oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(text.size());
    if (newSize > oldSize) {
        const int err = ::posix_fallocate(fd, oldSize, newSize - oldSize);
        if (err != 0) {
            (void)!::ftruncate(fd, oldSize);  // whatever was taken goes back
            // A file system that cannot reserve space is written plainly.
            if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO) RunError(SaveErrorCode(err));
        }
    }
    int err = 0;
    std::size_t done = 0;
    while (done < text.size()) {
        if (Injected(SaveStep::Write, err)) RunError(SaveErrorCode(err));
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            RunError(SaveErrorCode(errno));
        }
        if (n == 0) RunError(ErrDiskFull);
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, newSize) != 0) RunError(SaveErrorCode(errno));
    if (Injected(SaveStep::Sync, err) || (::fsync(fd) != 0 && (err = errno) != 0)) RunError(SaveErrorCode(err));
    const int closeErr = file.Close();
    if (Injected(SaveStep::Close, err) || (closeErr != 0 && (err = closeErr) != 0)) RunError(SaveErrorCode(err));
}

}  // namespace

// Every line of the boxes has the same length, which spares a line of any
// other length the comparisons.
constexpr std::size_t BoxLineLength = EmptyBoxLine.size();
template <std::size_t N>
constexpr bool AllOfBoxLength(const std::array<std::string_view, N>& box)
{
    for (std::string_view l : box)
        if (l.size() != BoxLineLength) return false;
    return true;
}
static_assert(AllOfBoxLength(TitleBox) && AllOfBoxLength(GlobalVariablesBox) && AllOfBoxLength(NukeMethodsBox) &&
              AllOfBoxLength(FileTypesBox));

bool IsWriterLine(std::string_view line)
{
    if (line.empty()) return true;
    if (line.size() != BoxLineLength) return false;
    const auto in = [line](const auto& box) {
        for (std::string_view l : box)
            if (l == line) return true;
        return false;
    };
    return in(TitleBox) || in(GlobalVariablesBox) || in(NukeMethodsBox) || in(FileTypesBox);
}

std::string ComposeConfig(SettingsRecord& settings)
{
    std::string out;
    out.reserve(8192);
    Composer c(out);
    c.EmptyLines(5);
    c.Box(TitleBox);
    c.EmptyLines(5);
    c.Box(GlobalVariablesBox);
    c.EmptyLines(2);
    ComposeGlobals(c, settings);
    c.EmptyLines(1);
    c.Box(NukeMethodsBox);
    c.EmptyLines(1);
    // A method whose name is only the list's padding was added and never
    // named (Insert, then Esc): no method for Korvane.
    for (const NukeMethod& m : settings.NukeMethods)
        if (m.name.View().find_first_not_of(' ') != std::string_view::npos) ComposeNukeMethod(c, m);
    c.EmptyLines(1);
    c.Box(FileTypesBox);
    c.EmptyLines(1);
    for (FileType& t : settings.FileTypes)
        if (!t.extension.Empty()) ComposeFileType(c, t);
    return out;
}

std::string ConfigTargetPath(int& error)
{
    return FollowLinks(HostPath(ConfigFileName), error);
}

void WriteConfigFile()
{
    if (ConfigOpenError != 0) RunError(ConfigOpenError);
    const std::string text = ComposeConfig(Settings);

    int linkError = 0;
    const std::string target = ConfigTargetPath(linkError);
    if (linkError != 0) RunError(linkError);
    const std::string dir = HostDirectoryOf(target);
    const std::string base = target.substr(dir.size());

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A file with another name elsewhere (a hard link) is written over
    // itself: a new file renamed over this name would leave the other name
    // with the old text.
    if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1) {
        RewriteInPlace(target, text, 0);
        return;
    }
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    int err = 0;
    std::string tempPath = dir + "." + base + ".XXXXXX";
    const int fd = Injected(SaveStep::Create, err) ? -1 : ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        if (err == 0) err = errno;
        // A sysop who owns kor.cfg but not its directory: the file itself is
        // rewritten.
        if (exists && DirectoryRefusesNewFiles(err)) {
            RewriteInPlace(target, text, err);
            return;
        }
        RunError(SaveErrorCode(err));
    }
    DosFile file;
    file.Adopt(fd);
    if (::fchmod(fd, mode) != 0) FailSave(file, tempPath, errno);
    if (exists) (void)!::fchown(fd, old.st_uid, old.st_gid);

    std::string_view rest = text;
    while (!rest.empty()) {
        if (Injected(SaveStep::Write, err)) FailSave(file, tempPath, err);
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            FailSave(file, tempPath, errno);
        }
        if (n == 0) FailSave(file, tempPath, ENOSPC);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (Injected(SaveStep::Sync, err) || (::fsync(fd) != 0 && (err = errno) != 0))
        FailSave(file, tempPath, err);
    const int closeErr = file.Close();
    if (Injected(SaveStep::Close, err) || (closeErr != 0 && (err = closeErr) != 0))
        FailSave(file, tempPath, err);
    if (Injected(SaveStep::Rename, err) || (::rename(tempPath.c_str(), target.c_str()) != 0 && (err = errno) != 0))
        FailSave(file, tempPath, err);

    // Make the new name durable; the file itself is already in place.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}
