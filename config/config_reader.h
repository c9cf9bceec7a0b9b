// The configuration reader: kor.cfg into Settings.
#pragma once

#include <cstdint>
#include <string_view>

// The name of the configuration file, in the current directory.
inline constexpr std::string_view ConfigFileName = "kor.cfg";

// Reads kor.cfg from the current directory (a KOR.CFG under another case is
// found too) on top of what Settings holds. False when the file cannot be
// opened or is no regular file (a named pipe, a device, a socket: never
// read); Settings is then untouched. A read error ends the program through
// RunError.
bool LoadConfig();

// The errno of the last LoadConfig's failed open of a kor.cfg that exists
// (permissions, say); 0 when it was read or is missing. The save refuses to
// replace a file that could not be read.
extern int ConfigOpenError;

// Applies the bytes of a configuration file to Settings as LoadConfig does
// after opening the file: every line, then the finishing touch to
// recycle_bin.
void ApplyConfigText(std::string_view bytes);

// The number (1 to count) of the first FileType whose extension equals the
// part of the upper-cased key before its first dot; 0 when there is none.
std::uint8_t FindFileType(std::string_view key);
