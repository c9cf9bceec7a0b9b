// The command line: zazize [--help | --version] [--no-mouse] [[--] DIRECTORY].
// Without arguments the program edits kor.cfg of the current directory; with
// a DIRECTORY it works as if it had been started there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    enum class Action { Edit, Help, Version, Wrong };
    Action action = Action::Edit;
    // Edit: the directory to work in; none for the current directory.
    std::optional<std::string> directory;
    // Wrong: the one-line message, without the program's name.
    std::string problem;
    // Edit: false with --no-mouse, which leaves the mouse to the terminal.
    bool mouse = true;
};

// Reads the arguments after the program's name, left to right: --help (-h)
// and --version (-V) decide at once; an unknown option or a second argument
// is Wrong. "--" ends the options, so that a DIRECTORY may begin with "-";
// a lone "-" is an argument.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// "Usage: zazize ..." and a line break.
std::string_view UsageLine();

// The text of --help and of --version, each ending in a line break.
std::string HelpText();
std::string VersionText();

// A name for a message on the terminal: control characters (an escape
// sequence in a file name, say) become "?".
std::string Printable(std::string_view name);
