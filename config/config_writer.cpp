#include "config/config_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "config/config_reader.h"
#include "config/text_routines.h"
#include "platform/dos_files.h"
#include "platform/edit_lock.h"
#include "platform/program_exit.h"
#include "platform/temp_file.h"
#include "screen/file_names.h"

SaveFailure InjectedSaveFailure;
bool ConfigLeftPartWritten = false;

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

// Removes the new file and ends the save with the error.
[[noreturn]] void FailSave(DosFile& file, int err)
{
    file.Close();
    RemoveRegisteredTemp();
    RunError(SaveErrorCode(err));
}

// The name of a new kor.cfg while it is written, before the six characters
// that make it unique: a dot, the file's own name and a dot.
std::string TempNamePrefix(std::string_view base)
{
    return "." + std::string(base) + ".";
}

// Whether a name is one that TempNamePrefix and mkostemp() make.
bool IsTempName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Whether this user may write the file or directory (0), or the errno that
// says why not, as the kernel would answer an open for writing: a
// read-only file system, an immutable file or missing permissions.
int WriteRefusal(const std::string& path, int mode)
{
    return ::faccessat(AT_FDCWD, path.empty() ? "." : path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// Whether the directory's refusal of a new file leaves the plain rewrite of
// the file itself: a directory the user may not write to (EACCES), or one
// that takes no new names (EPERM: immutable, say). A read-only file system
// (EROFS) would refuse the rewrite as well.
bool DirectoryRefusesNewFiles(int err)
{
    return err == EACCES || err == EPERM;
}

void WriteOver(int fd, const struct stat& st, std::string_view text);

// Puts the old text back over a rewrite that failed part-way: the whole of
// it, then its length, synced. Whether that worked.
bool PutBack(int fd, const std::string& oldText)
{
    std::size_t done = 0;
    while (done < oldText.size()) {
        const ssize_t n = ::pwrite(fd, oldText.data() + done, oldText.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd, static_cast<off_t>(oldText.size())) == 0 && ::fsync(fd) == 0;
}

// Writes the text over the file itself, for a directory that refuses the new
// file beside it or a file with more than one name: the file keeps its
// inode, owner, mode and links. The room a longer text needs is taken first,
// so that a full disk or quota mostly fails before anything is written; the
// old text is read first, and put back when a write fails part-way after
// all (a file system that cannot reserve room, a copy-on-write one, an
// input or output error). Where even that fails, ConfigLeftPartWritten is
// set. The ending signals are held back while the file is neither old nor
// new. Ends the save through RunError on any failure; openError, when not
// 0, is reported in place of the errno of a file that cannot be opened for
// writing.
void RewriteInPlace(const std::string& target, std::string_view text, int openError)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) RunError(SaveErrorCode(openError != 0 ? openError : errno));
    DosFile file;
    file.Adopt(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) RunError(SaveErrorCode(openError != 0 ? openError : ENXIO));
    WriteOver(fd, st, text);
    int err = 0;
    const int closeErr = file.Close();
    if (Injected(SaveStep::Close, err) || (closeErr != 0 && (err = closeErr) != 0)) RunError(SaveErrorCode(err));
}

// The rewrite itself, under the lock that keeps readers off a half-written
// file: the room taken, the text written, the rest cut off, synced.
void WriteOver(int fd, const struct stat& st, std::string_view text)
{
    const ContentLock exclusive(fd, ContentLock::Mode::Rewrite);
    const auto oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(text.size());
    std::string oldText(static_cast<std::size_t>(oldSize), '\0');
    for (std::size_t done = 0; done < oldText.size();) {
        const ssize_t n = ::pread(fd, oldText.data() + done, oldText.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RunError(SaveErrorCode(errno));
        if (n == 0) {  // shorter than it was a moment ago
            oldText.resize(done);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (newSize > oldSize) {
        const int err = ::posix_fallocate(fd, oldSize, newSize - oldSize);
        if (err != 0) {
            (void)!::ftruncate(fd, oldSize);  // whatever was taken goes back
            // A file system that cannot reserve space is written plainly.
            if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO) RunError(SaveErrorCode(err));
        }
    }
    int err = 0;
    {
        const EndingSignalsHeld held;
        const auto fail = [&](int e) {
            if (InjectedSaveFailure.PutBackFails || !PutBack(fd, oldText)) ConfigLeftPartWritten = true;
            err = e;
        };
        std::size_t done = 0;
        while (err == 0 && done < text.size()) {
            int injected = 0;
            if (Injected(SaveStep::Write, injected)) {
                // A write that fails part-way: half the text has gone out.
                (void)!::pwrite(fd, text.data(), text.size() / 2, 0);
                fail(injected);
                break;
            }
            const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fail(n < 0 ? errno : ENOSPC);
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (err == 0 && ::ftruncate(fd, newSize) != 0) fail(errno);
        if (err == 0 && (Injected(SaveStep::Sync, err) || (::fsync(fd) != 0 && (err = errno) != 0))) {
            const int e = err;
            err = 0;
            fail(e);
        }
    }
    if (err != 0) RunError(SaveErrorCode(err));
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
    ConfigLeftPartWritten = false;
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
    std::string tempPath = dir + TempNamePrefix(base) + "XXXXXX";
    const int fd = Injected(SaveStep::Create, err) ? -1 : CreateRegisteredTemp(tempPath, O_CLOEXEC);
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
    if (::fchmod(fd, mode) != 0) FailSave(file, errno);
    if (exists) (void)!::fchown(fd, old.st_uid, old.st_gid);

    std::string_view rest = text;
    while (!rest.empty()) {
        if (Injected(SaveStep::Write, err)) FailSave(file, err);
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            FailSave(file, errno);
        }
        if (n == 0) FailSave(file, ENOSPC);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (Injected(SaveStep::Sync, err) || (::fsync(fd) != 0 && (err = errno) != 0))
        FailSave(file, err);
    const int closeErr = file.Close();
    if (Injected(SaveStep::Close, err) || (closeErr != 0 && (err = closeErr) != 0))
        FailSave(file, err);
    if (Injected(SaveStep::Rename, err) || (err = RenameRegisteredTemp(target)) != 0)
        FailSave(file, err);

    // Make the new name durable; the file itself is already in place.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

int SaveRefusal()
{
    if (ConfigOpenError != 0) return ConfigOpenError;
    int linkError = 0;
    const std::string target = ConfigTargetPath(linkError);
    if (linkError != 0) return linkError;
    const std::string dir = HostDirectoryOf(target);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1) return WriteRefusal(target, W_OK);
    // The new file beside it, renamed over it.
    const int dirError = WriteRefusal(dir, W_OK | X_OK);
    if (dirError == 0) return 0;
    // Else the file itself, rewritten in place.
    if (exists && DirectoryRefusesNewFiles(dirError) && S_ISREG(old.st_mode) && WriteRefusal(target, W_OK) == 0)
        return 0;
    return dirError;
}

std::string SaveErrorText(int code)
{
    const std::string path = HostPath(ConfigFileName);
    const auto slash = path.rfind('/');
    std::string words;
    if (code == ErrDiskFull)
        words = "disk full or write error";
    else if (code == ErrOutOfMemory)
        words = "out of memory";
    else
        words = std::strerror(code);
    // The name is kor.cfg in whatever capitals the file has: no character to
    // make printable.
    return (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " + words;
}

int RemoveLeftoverSaves(const std::string& target)
{
    const std::string dir = HostDirectoryOf(target);
    const std::string prefix = TempNamePrefix(std::string_view(target).substr(dir.size()));
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 0;
    DIR* d = ::fdopendir(dfd);
    if (d == nullptr) {
        ::close(dfd);
        return 0;
    }
    int removed = 0;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!IsTempName(name, prefix)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}
