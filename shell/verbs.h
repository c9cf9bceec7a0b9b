// The verbs that work without the screen, for scripts: --print, --check,
// --set and --migrate. They share every rule with the screens: the same reader, writer,
// save and edit lock. They never touch the terminal and never read standard
// input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_check.h"

// The exit statuses a script can tell apart. None of them is an error number
// of the run-time error exit (an errno of a file operation, 101 or 203).
namespace ExitStatus {
inline constexpr int Done = 0;
inline constexpr int TerminalUnusable = 1;  // the screen: no terminal to run in
inline constexpr int Usage = 64;            // a wrong command line, DIRECTORY or --set LINE
inline constexpr int NoExternalBbb = 66;    // --migrate: no external.bbb under the BBBS directory
inline constexpr int Busy = 75;             // kor.cfg is being edited by another zazize
inline constexpr int CheckFound = 80;       // --check: a save would drop or change lines
inline constexpr int Unchanged = 81;        // --set, --migrate with --detailed-exitcodes: kor.cfg already so
}  // namespace ExitStatus

enum class Verb { Print, Check, Set, Migrate };

// What a verb printed and how it ends.
struct VerbResult {
    int status = ExitStatus::Done;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Where a verb's standard output goes as it is made, when not into
// VerbResult::out.
using OutputSink = std::function<void(std::string_view)>;

// Runs a verb on kor.cfg of the current directory: --set and --migrate
// take the edit lock first (--print and --check read without it), and the
// run-time error exit becomes its message on standard error and its error
// number as status. setLines are the LINEs of --set, bbbsDirectory the BBBS
// directory of --migrate (as typed in the migration's path box: relative to
// the current directory, a DOS path through the drive map). Where --set or
// --migrate finds kor.cfg already so and writes nothing, the status is 0, or
// Unchanged with detailedExitcodes. With writeOut, --check tells its
// findings there one by one as it reads instead of gathering them in out.
VerbResult RunVerb(Verb verb, const std::vector<std::string>& setLines = {}, const std::string& bbbsDirectory = {},
                   bool detailedExitcodes = false, const OutputSink& writeOut = {});

// Reads kor.cfg into Settings (on the presets) and tells the sink every
// line whose content a save would drop or change, in line order, as it
// reads. False when there is no kor.cfg. Ends through RunError when it
// cannot be read.
bool CheckConfig(const FindingSink& sink);
