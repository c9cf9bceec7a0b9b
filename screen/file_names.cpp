/*
 * Tests whether a name is an existing non-directory by converting it with HostPath and calling
 * stat, and lower-cases names byte by byte through Cp437Lower.
 */
#include "screen/file_names.h"

#include <sys/stat.h>

#include "platform/cp437.h"
#include "platform/dos_files.h"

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
    return Cp437Lower(c);
}

String255 LowerString(String255 s)
{
    for (std::size_t i = 1; i <= s.Length(); ++i) s.Set(i, static_cast<char>(Cp437Lower(s.At(i))));
    return s;
}
