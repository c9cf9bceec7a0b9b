// Settings: the whole configuration of Korvane as the editor holds it in
// memory, with its three lists of entries. There is exactly one value of it,
// the global `Settings`, held for the whole run. Field names are the keys of
// kor.cfg.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/short_string.h"

// A list of at most Cap entries, numbered from 1 to Count(). The entries are
// values held in place; an entry is zero-filled (empty texts, 0, FALSE) when it
// is added. Nothing is ever stored beyond the capacity.
template <typename T, std::size_t Cap>
class FixedList {
    static_assert(Cap >= 1 && Cap <= 255, "the count of a list is one byte");

public:
    static constexpr std::size_t Capacity = Cap;

    constexpr std::uint8_t Count() const { return count_; }
    constexpr bool Empty() const { return count_ == 0; }
    constexpr bool Full() const { return count_ >= Cap; }

    // Entry number n, 1 to Count().
    constexpr T& operator[](std::size_t n)
    {
        assert(n >= 1 && n <= count_);
        return items_[n - 1];
    }
    constexpr const T& operator[](std::size_t n) const
    {
        assert(n >= 1 && n <= count_);
        return items_[n - 1];
    }
    constexpr T& Last() { return (*this)[count_]; }
    constexpr const T& Last() const { return (*this)[count_]; }

    // Appends a zero-filled entry and returns it; nullptr when the list is full.
    constexpr T* Add()
    {
        if (Full()) return nullptr;
        items_[count_] = T{};
        return &items_[count_++];
    }
    // Inserts a zero-filled entry so that it becomes number n (1 to Count()+1);
    // the entries from n on move up by one. nullptr when the list is full or n
    // is outside that range.
    constexpr T* InsertAt(std::size_t n)
    {
        if (Full() || n < 1 || n > std::size_t{count_} + 1) return nullptr;
        for (std::size_t i = count_; i >= n; --i) items_[i] = items_[i - 1];
        items_[n - 1] = T{};
        ++count_;
        return &items_[n - 1];
    }
    // Removes entry n and closes the gap; false when there is no entry n.
    constexpr bool Remove(std::size_t n)
    {
        if (n < 1 || n > count_) return false;
        for (std::size_t i = n; i < count_; ++i) items_[i - 1] = items_[i];
        --count_;
        items_[count_] = T{};
        return true;
    }
    constexpr void Clear()
    {
        for (std::size_t i = 0; i < count_; ++i) items_[i] = T{};
        count_ = 0;
    }

    // Iteration over entries 1 to Count().
    constexpr T* begin() { return items_.data(); }
    constexpr T* end() { return items_.data() + count_; }
    constexpr const T* begin() const { return items_.data(); }
    constexpr const T* end() const { return items_.data() + count_; }

private:
    std::array<T, Cap> items_{};
    std::uint8_t count_ = 0;
};

// The flags of the log level. Bits 3 to 7 carry no name and are never set.
enum class LogFlag : std::uint16_t {
    NukeWhich = 0x0001,
    NukeHow = 0x0002,
    Basics = 0x0004,
    MoveFiles = 0x0100,
    ReadDesc = 0x0200,
    SaveArea = 0x0400,
    ReadFiles = 0x0800,
    ReadAreas = 0x1000,
    EditDescI = 0x2000,
    EditDescII = 0x4000,
    EraseFiles = 0x8000,
};

// A 16-bit set of log flags.
struct LogLevel {
    std::uint16_t Bits = 0;

    constexpr bool Empty() const { return Bits == 0; }
    constexpr bool Has(LogFlag f) const { return (Bits & static_cast<std::uint16_t>(f)) != 0; }
    constexpr void Include(LogFlag f) { Bits = static_cast<std::uint16_t>(Bits | static_cast<std::uint16_t>(f)); }
    constexpr void Toggle(LogFlag f) { Bits = static_cast<std::uint16_t>(Bits ^ static_cast<std::uint16_t>(f)); }
    friend constexpr bool operator==(LogLevel a, LogLevel b) { return a.Bits == b.Bits; }
};

// A flag with its keyword in kor.cfg.
struct LogFlagName {
    LogFlag Flag;
    std::string_view Keyword;
};

// The eleven flags in bit order, which is the order they are written in.
inline constexpr std::array<LogFlagName, 11> LogFlagNames{{
    {LogFlag::NukeWhich, "nukewhich"},
    {LogFlag::NukeHow, "nukehow"},
    {LogFlag::Basics, "basics"},
    {LogFlag::MoveFiles, "movefiles"},
    {LogFlag::ReadDesc, "readdesc"},
    {LogFlag::SaveArea, "savearea"},
    {LogFlag::ReadFiles, "readfiles"},
    {LogFlag::ReadAreas, "readareas"},
    {LogFlag::EditDescI, "editdesci"},
    {LogFlag::EditDescII, "editdescii"},
    {LogFlag::EraseFiles, "erasefiles"},
}};

// The bits that have a name.
inline constexpr std::uint16_t NamedLogBits = 0xFF07;

// The path of one BBBS dirfile (the "dirfile" key).
struct DirFile {
    ShortString<50> path;
};

// One archiver or file-type definition; its key is the extension.
struct FileType {
    ShortString<25> name;
    ShortString<3> extension;
    ShortString<2> recognition_offset;
    ShortString<20> recognition_bytes;
    ShortString<90> edit_os2;
    ShortString<90> edit_dos;
    ShortString<90> view_os2;
    ShortString<90> view_dos;
    ShortString<90> expand_os2;
    ShortString<90> expand_dos;
    ShortString<90> archive_os2;
    ShortString<90> archive_dos;
    ShortString<90> comment_os2;
    ShortString<90> comment_dos;
    ShortString<2> desc_offset;
    std::int32_t desc_length = 0;
    ShortString<25> predesc;
};

// One way of nuking (rejecting) an upload.
struct NukeMethod {
    String255 name;
    String255 notify_user_file;
    String255 notify_sysop_file;
    String255 moveto;
    String255 add_to_description;
    String255 lookfor;
    String255 external;
    bool erase = false;
    bool notify_sysop = false;
    bool notify_user = false;
    bool dizit = false;
    std::uint16_t remove_credits = 0;
    std::uint16_t give_credits = 0;
};

inline constexpr std::size_t DirFilesCapacity = 50;
inline constexpr std::size_t FileTypesCapacity = 50;
inline constexpr std::size_t NukeMethodsCapacity = 30;

using DirFileList = FixedList<DirFile, DirFilesCapacity>;
using FileTypeList = FixedList<FileType, FileTypesCapacity>;
using NukeMethodList = FixedList<NukeMethod, NukeMethodsCapacity>;

// The configuration outside its lists: the global options, the toggles and
// the log level.
struct GlobalSettings {
    // Global options.
    String255 tempdir;
    String255 bueddir;
    String255 logfile;
    String255 userfile;
    String255 recycle_bin;
    String255 nuke_msg_file;
    String255 colorfile;
    String255 commentfile;
    ShortString<10> redirect_ext;
    std::uint16_t bbbsregnum = 0;

    // Global toggles, in the order of the toggles form.
    bool bbbs333 = false;
    bool bbbs333_10 = false;
    bool strip_hi_diz = false;
    bool strip_crlf_diz = false;
    bool strip_multi_space = false;
    bool mode50 = true;
    bool use4dos = false;
    bool show_ext_output = false;
    bool use_area_description = false;

    LogLevel loglevel;
};

// The whole configuration. A default-constructed value holds the presets:
// everything empty, 0 or FALSE except mode50, which is TRUE.
struct SettingsRecord : GlobalSettings {
    DirFileList DirFiles;
    FileTypeList FileTypes;
    NukeMethodList NukeMethods;
};

// The one configuration of the program.
extern SettingsRecord Settings;

// Puts the presets back into Settings. Only what is in use is written: the
// lists' free slots (most of the record's 100 KB) are zero already, and an
// entry is zero-filled when it is added.
void ResetSettings();
