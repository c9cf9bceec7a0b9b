// The configuration reader: kor.cfg into Settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The name of the configuration file, in the current directory.
inline constexpr std::string_view ConfigFileName = "kor.cfg";

// What the reader decided about a line, told to a listener: everything a
// save would lose or change, and every field a line set. Reading with a
// listener gives the same Settings as reading without one.
struct ReadNote {
    enum class Kind : std::uint8_t {
        NotASetting,    // a line without "=", or without a key before it; text: the line
        UnknownKey,     // a key Korvane does not know
        LineCut,        // count: the bytes after the 255th; text: the first of them
        ValueCut,       // text: what is stored; count: the field's capacity
        ListFull,       // the line would add an entry to a full list; count: its capacity
        NotBoolean,     // text: the value; number: 1 (read as TRUE) or 0 (FALSE)
        NotNumber,      // text: the value or the action; read as 0
        NumberWraps,    // text: the value; number: what it becomes
        PieceIgnored,   // text: a loglevel or nuke_action piece that matches nothing
        EraseDropped,   // a nuke_action erase piece ignored because moveto is set (text: the piece)
        NoComma,        // a .define or .desc value without a comma: ignored; text: the value
        NoFileType,     // a file-type line whose extension has no entry
        NoNukeMethod,   // a per-method line before any nuke_name
        MethodDropped,  // a per-method line of a method refused for a full list
        EmptyEntry,     // a dirfile, nuke_name or .define whose entry the writer leaves out
        Set,            // field: the field the line set; text: its value as stored (TRUE or
                        // FALSE for a toggle or a nuke action, a number in decimal); a
                        // moveto that clears erase sets erase to FALSE
        TextAfterEnd,   // bytes after the Ctrl-Z that ends the file (line: the Ctrl-Z's)
    };
    Kind kind = Kind::Set;
    std::size_t line = 0;     // 1 for the first line; lines are counted by LF (see LineReader)
    std::string_view key;     // the key as written (first word before "=")
    std::string_view text;
    std::int64_t number = 0;
    std::size_t count = 0;
    const void* field = nullptr;
};
using ReadListener = std::function<void(const ReadNote&)>;

// Reads kor.cfg from the current directory (a KOR.CFG under another case is
// found too) on top of what Settings holds. False when the file cannot be
// opened or is no regular file (a named pipe, a device, a socket: never
// read); Settings is then untouched. A read error ends the program through
// RunError. A listener, when given, hears about every line.
bool LoadConfig(const ReadListener* listener = nullptr);

// The number of the last line the last LoadConfig read (0 when it read none).
extern std::size_t ConfigLinesRead;

// The errno of the last LoadConfig's failed open of a kor.cfg that exists
// (permissions, say); 0 when it was read or is missing. The save refuses to
// replace a file that could not be read.
extern int ConfigOpenError;

// Applies the bytes of a configuration file to Settings as LoadConfig does
// after opening the file: every line, then the finishing touch to
// recycle_bin.
void ApplyConfigText(std::string_view bytes, const ReadListener* listener = nullptr);

// Applies lines given one by one (no line ends in them) as if they stood at
// the end of a file, numbered from firstLine on, and then the finishing
// touch. Each line names its entry rather than adding a twin: a dirfile
// already in the list adds nothing, a .define of an extension already
// defined sets that entry's recognition, a nuke_name of an existing method
// makes that one current; per-method lines go only to a method named by an
// earlier one of these lines.
void ApplyConfigLines(const std::vector<std::string>& lines, std::size_t firstLine,
                      const ReadListener* listener = nullptr);

// The number (1 to count) of the first FileType whose extension equals the
// part of the upper-cased key before its first dot; 0 when there is none.
std::uint8_t FindFileType(std::string_view key);
