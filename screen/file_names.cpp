#include "screen/file_names.h"

#include <sys/stat.h>

#include <array>

#include "platform/dos_files.h"

namespace {

constexpr std::array<std::uint8_t, 256> MakeLowerTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c + 0x20);
    t[0x80] = 0x87;  // Ç ç
    t[0x8E] = 0x84;  // Ä ä
    t[0x8F] = 0x86;  // Å å
    t[0x90] = 0x82;  // É é
    t[0x92] = 0x91;  // Æ æ
    t[0x99] = 0x94;  // Ö ö
    t[0x9A] = 0x81;  // Ü ü
    t[0x9D] = 0x9B;  // Ø ø (code page 865)
    t[0xA5] = 0xA4;  // Ñ ñ
    return t;
}

constexpr std::array<std::uint8_t, 256> LowerTable = MakeLowerTable();

}  // namespace

bool FileExists(const String255& name)
{
    if (name.Empty()) return false;
    const std::string path = HostPath(name.View());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

std::uint8_t LowerChar(std::uint8_t c)
{
    return LowerTable[c];
}

String255 LowerString(String255 s)
{
    for (std::size_t i = 1; i <= s.Length(); ++i) s.Set(i, static_cast<char>(LowerTable[s.At(i)]));
    return s;
}
