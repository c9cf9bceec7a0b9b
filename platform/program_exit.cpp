/*
 * Throws a failure as a RuntimeErrorExit and formats it as a runtime error line, with a 16-bit
 * hash of the source file's name as segment and the line as offset.
 */
#include "platform/program_exit.h"

#include <cstdio>
#include <string_view>

namespace {

// A stable 16-bit number for a source file name (FNV-1a folded).
std::uint16_t FileNumber(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    // Only the base name is hashed, so the directory a file was built from changes nothing.
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // XORs the hash's upper and lower halves into 16 bits.
    return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFFu));
}

}  // namespace

void RunError(int code, const char* file, int line)
{
    throw RuntimeErrorExit{code, FileNumber(file), static_cast<std::uint16_t>(line)};
}

std::string RuntimeErrorLine(const RuntimeErrorExit& e)
{
    char buf[64];
    // code % 1000 keeps three digits.
    std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.\n", e.code % 1000, e.segment,
                  e.offset);
    return buf;
}
