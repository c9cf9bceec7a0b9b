// The command line: zazize [--help | --version] [--drive L=DIR]...
// [--no-mouse] [VERB] [[--] DIRECTORY], the verbs for scripts being
// --print, --check, --set LINE... and --migrate BBBSDIR. Without arguments the program edits
// kor.cfg of the current directory; with a DIRECTORY it works as if it had
// been started there. --drive says where a DOS drive of Korvane's lives on
// this machine; --no-mouse leaves the mouse to the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printable.h"

// One DOS drive on this machine: the letter (upper case) and the directory
// that is its root, as given.
struct DriveMapping {
    char letter = 0;
    std::string directory;
    friend bool operator==(const DriveMapping&, const DriveMapping&) = default;
};

struct CommandLine {
    enum class Action { Edit, Help, Version, Wrong, Print, Check, Set, Migrate };
    Action action = Action::Edit;
    // Edit: the directory to work in; none for the current directory.
    std::optional<std::string> directory;
    // Edit: the --drive options in their order (a later one wins for its
    // letter).
    std::vector<DriveMapping> drives;
    // Wrong: the one-line message, without the program's name.
    std::string problem;
    // Set: the kor.cfg lines to apply, in order.
    std::vector<std::string> setLines;
    // Migrate: the BBBS directory, as it would be typed in the migration.
    std::string bbbsDirectory;
    // Edit: false with --no-mouse, which leaves the mouse to the terminal.
    bool mouse = true;
    // Set, Migrate: --detailed-exitcodes, a status of its own when kor.cfg
    // already says so.
    bool detailedExitcodes = false;
};

// Reads the arguments after the program's name, left to right: --help (-h)
// and --version (-V) decide at once; an unknown option, a second argument or
// a malformed --drive L=DIR (also --drive=L=DIR) is Wrong. "--" ends the
// options, so that a DIRECTORY may begin with "-"; a lone "-" is an
// argument. --set takes the arguments after it that hold a "=" (and do not
// begin with "-") as its LINEs; it may be given more than once; one verb
// per command. An argument without "=" right after the LINEs is the
// DIRECTORY; when a second one without "=" follows, that first one is
// blamed as a LINE that is none. --detailed-exitcodes goes with --set and --migrate only.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The drive mappings of ZAZIZE_DRIVES, "C=/srv/dos/c;D=/srv/dos/d" (empty
// entries are passed over), appended to the list; "" when the text is good,
// else the one-line message naming the malformed entry.
std::string ReadDriveMap(std::string_view text, std::vector<DriveMapping>& drives);

// "Usage: zazize ..." and a line break.
std::string_view UsageLine();

// The text of --help and of --version, each ending in a line break.
std::string HelpText();
std::string VersionText();
