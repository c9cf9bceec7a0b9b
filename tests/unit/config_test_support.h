// Helpers for the tests of the configuration store and the file layer: a
// temporary working directory, small file helpers, a field-by-field
// comparison of two configurations and the code of a run-time error exit.
#pragma once

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/program_exit.h"

namespace config_test {

// A fresh directory under /tmp, made the current directory for the life of
// the object; the old current directory comes back and the directory goes.
class TempCwd {
public:
    TempCwd()
    {
        char templ[] = "/tmp/zazize-test-XXXXXX";
        const char* made = ::mkdtemp(templ);
        if (!made) throw std::runtime_error("mkdtemp failed");
        dir_ = made;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~TempCwd()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names in a directory.
inline std::set<std::string> DirNames(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Lines joined with CR LF, one after each.
inline std::string CrLf(std::initializer_list<std::string_view> lines)
{
    std::string s;
    for (std::string_view l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// The code of the run-time error exit that f ends in; 0 when it returns.
template <typename F>
int RunErrorCode(F&& f)
{
    try {
        f();
    } catch (const RuntimeErrorExit& e) {
        return e.code;
    }
    return 0;
}

// The source tree's tests/data file.
inline std::string TestData(std::string_view name)
{
    return ReadFile(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "tests" / "data" / name);
}

#define ZZ_SAME(field) EXPECT_EQ(want.field, got.field) << #field
#define ZZ_SAME_TEXT(field) EXPECT_EQ(want.field.View(), got.field.View()) << #field

inline void ExpectSameFileType(const FileType& want, const FileType& got)
{
    ZZ_SAME_TEXT(name);
    ZZ_SAME_TEXT(extension);
    ZZ_SAME_TEXT(recognition_offset);
    ZZ_SAME_TEXT(recognition_bytes);
    ZZ_SAME_TEXT(edit_os2);
    ZZ_SAME_TEXT(edit_dos);
    ZZ_SAME_TEXT(view_os2);
    ZZ_SAME_TEXT(view_dos);
    ZZ_SAME_TEXT(expand_os2);
    ZZ_SAME_TEXT(expand_dos);
    ZZ_SAME_TEXT(archive_os2);
    ZZ_SAME_TEXT(archive_dos);
    ZZ_SAME_TEXT(comment_os2);
    ZZ_SAME_TEXT(comment_dos);
    ZZ_SAME_TEXT(desc_offset);
    ZZ_SAME(desc_length);
    ZZ_SAME_TEXT(predesc);
}

inline void ExpectSameNukeMethod(const NukeMethod& want, const NukeMethod& got)
{
    ZZ_SAME_TEXT(name);
    ZZ_SAME_TEXT(notify_user_file);
    ZZ_SAME_TEXT(notify_sysop_file);
    ZZ_SAME_TEXT(moveto);
    ZZ_SAME_TEXT(add_to_description);
    ZZ_SAME_TEXT(lookfor);
    ZZ_SAME_TEXT(external);
    ZZ_SAME(erase);
    ZZ_SAME(notify_sysop);
    ZZ_SAME(notify_user);
    ZZ_SAME(dizit);
    ZZ_SAME(remove_credits);
    ZZ_SAME(give_credits);
}

// Compares two configurations field by field, naming the field that differs.
inline void ExpectSameSettings(const SettingsRecord& want, const SettingsRecord& got)
{
    ZZ_SAME_TEXT(tempdir);
    ZZ_SAME_TEXT(bueddir);
    ZZ_SAME_TEXT(logfile);
    ZZ_SAME_TEXT(userfile);
    ZZ_SAME_TEXT(recycle_bin);
    ZZ_SAME_TEXT(nuke_msg_file);
    ZZ_SAME_TEXT(colorfile);
    ZZ_SAME_TEXT(commentfile);
    ZZ_SAME_TEXT(redirect_ext);
    ZZ_SAME(bbbsregnum);
    ZZ_SAME(bbbs333);
    ZZ_SAME(bbbs333_10);
    ZZ_SAME(strip_hi_diz);
    ZZ_SAME(strip_crlf_diz);
    ZZ_SAME(strip_multi_space);
    ZZ_SAME(mode50);
    ZZ_SAME(use4dos);
    ZZ_SAME(show_ext_output);
    ZZ_SAME(use_area_description);
    ZZ_SAME(loglevel.Bits);
    ZZ_SAME(DirFiles.Count());
    ZZ_SAME(FileTypes.Count());
    ZZ_SAME(NukeMethods.Count());
    for (std::size_t n = 1; n <= std::min(want.DirFiles.Count(), got.DirFiles.Count()); ++n)
        EXPECT_EQ(want.DirFiles[n].path.View(), got.DirFiles[n].path.View()) << "dirfile " << n;
    for (std::size_t n = 1; n <= std::min(want.FileTypes.Count(), got.FileTypes.Count()); ++n) {
        SCOPED_TRACE("file type " + std::to_string(n));
        ExpectSameFileType(want.FileTypes[n], got.FileTypes[n]);
    }
    for (std::size_t n = 1; n <= std::min(want.NukeMethods.Count(), got.NukeMethods.Count()); ++n) {
        SCOPED_TRACE("nuke method " + std::to_string(n));
        ExpectSameNukeMethod(want.NukeMethods[n], got.NukeMethods[n]);
    }
}

#undef ZZ_SAME
#undef ZZ_SAME_TEXT

// Marks a directory immutable (no entry can be added, renamed or removed,
// whoever asks) for the life of the object. Ok() tells whether it worked.
class ImmutableDir {
public:
    explicit ImmutableDir(const std::filesystem::path& dir)
    {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd_ < 0) return;
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return;
        flags_ = flags;
        flags |= FS_IMMUTABLE_FL;
        ok_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~ImmutableDir()
    {
        if (ok_) ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0) ::close(fd_);
    }
    ImmutableDir(const ImmutableDir&) = delete;
    ImmutableDir& operator=(const ImmutableDir&) = delete;
    bool Ok() const { return ok_; }

private:
    int fd_ = -1;
    int flags_ = 0;
    bool ok_ = false;
};

}  // namespace config_test
