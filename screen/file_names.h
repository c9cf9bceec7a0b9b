// Small routines on file names: an existence test through the DOS-name layer,
// and lower-casing that knows the accented capitals of the PC code page.
#pragma once

#include <cstdint>

#include "screen/short_string.h"

// True when the name exists and is not a directory (hidden and read-only
// files count); false for anything that cannot be queried.
bool FileExists(const String255& name);

// The code page's small letter (Cp437Lower): A to Z to a to z, and the nine
// accented capitals of code pages 437 and 865 (Ç Ä Å É Æ Ö Ü Ø Ñ) to their
// small letters; every other byte unchanged.
std::uint8_t LowerChar(std::uint8_t c);

// LowerChar applied to every byte; the length stays.
String255 LowerString(String255 s);
