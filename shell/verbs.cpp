#include "shell/verbs.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "config/config_check.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "platform/dos_files.h"
#include "platform/edit_lock.h"
#include "platform/program_exit.h"
#include "migrate/migrate.h"
#include "shell/command_line.h"

namespace {

using Kind = ReadNote::Kind;

bool LocaleIsUtf8()
{
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// Code page 437 text for a message: in the locale's characters, with
// control characters as "?".
std::string Shown(std::string_view cp437)
{
    return Printable(LocaleIsUtf8() ? Cp437ToUtf8(cp437) : std::string(cp437));
}

// The name kor.cfg has in the current directory (a KOR.CFG is found too).
std::string ConfigName()
{
    const std::string path = HostPath(ConfigFileName);
    const auto slash = path.rfind('/');
    return Printable(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string Here()
{
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "the current directory";
    return Printable(buf.data());
}

std::string LineName(std::size_t line)
{
    return "line " + std::to_string(line);
}

// Loads kor.cfg as the screen does at its start, and refuses, as its save
// would, a file that is there but cannot be read.
bool Load(const ReadListener* listener)
{
    ResetSettings();
    const bool loaded = LoadConfig(listener);
    if (ConfigOpenError != 0) RunError(ConfigOpenError);
    return loaded;
}

std::string Composed(const SettingsRecord& settings)
{
    auto copy = std::make_unique<SettingsRecord>(settings);
    return ComposeConfig(*copy);
}

void Print(VerbResult& r)
{
    Load(nullptr);
    r.out = ComposeConfig(Settings);
}

// A finding as a verb tells it: kor.cfg:LINE: message.
std::string FindingLine(const std::string& name, const Finding& f)
{
    return name + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + Shown(f.message) + "\n";
}

// Each finding is told as it is found, so that nothing grows with the file.
void Check(VerbResult& r, const OutputSink& writeOut)
{
    const std::string name = ConfigName();
    bool found = false;
    const bool loaded = CheckConfig([&](const Finding& f) {
        found = true;
        const std::string line = FindingLine(name, f);
        if (writeOut)
            writeOut(line);
        else
            r.out += line;
    });
    if (!loaded) {
        r.err += "zazize: no kor.cfg in " + Here() + ": a save would write the presets\n";
        return;
    }
    if (found) r.status = ExitStatus::CheckFound;
}

// kor.cfg as it was before a verb changes the settings.
struct Before {
    bool existed = false;
    std::vector<Finding> lost;  // the lines a save drops or changes
    std::string composed;       // what a save would have written
};

Before LoadToChange()
{
    Before before;
    ResetSettings();
    CheckReading([&before](const ReadListener* listener) { before.existed = Load(listener); },
                 [&before](const Finding& f) { before.lost.push_back(f); });
    before.composed = Composed(Settings);
    return before;
}

// Saves as " Exit (Save) " does, having told on standard error which lines
// of the file the save drops or changes; where the settings would give the
// file that was there, nothing is written and standard error says so (the
// status too when asked for).
void SaveIfChanged(const Before& before, bool detailedExitcodes, VerbResult& r)
{
    const std::string name = ConfigName();
    if (before.existed && Composed(Settings) == before.composed) {
        r.err += "zazize: " + name + " already says so: not written\n";
        if (detailedExitcodes) r.status = ExitStatus::Unchanged;
        return;
    }
    for (const Finding& f : before.lost) r.err += "zazize: " + FindingLine(name, f);
    WriteConfigFile();
    if (!before.existed) r.err += "zazize: " + ConfigName() + " created\n";
}

// The control characters of a text, each escaped as messages show it, in
// the order they first stand there: "\\x1b, \\x07".
std::string ControlCharacters(std::string_view text)
{
    std::string named;
    std::string seen;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 || seen.find(ch) != std::string::npos) continue;
        seen += ch;
        named += (named.empty() ? "" : ", ") + Printable(std::string_view(&ch, 1));
    }
    return named;
}

// The LINEs in code page 437, or a refusal for each that cannot be one: a
// LINE takes what the screen's fields take, so no control character.
bool Cp437Lines(const std::vector<std::string>& given, std::vector<std::string>& lines, VerbResult& r)
{
    const bool utf8 = LocaleIsUtf8();
    bool good = true;
    for (const std::string& line : given) {
        const std::string shown = "zazize: --set '" + Printable(line) + "': ";
        if (line.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos) {
            r.err += shown + "a LINE holds no line break or end-of-file mark\n";
            good = false;
            continue;
        }
        if (const std::string controls = ControlCharacters(line); !controls.empty()) {
            r.err += shown + "holds the control characters " + controls + ", which no value takes\n";
            good = false;
            continue;
        }
        std::string cp = utf8 ? Utf8ToCp437(line) : line;
        if (utf8 && Cp437ToUtf8(cp) != line) {
            r.err += shown + "holds characters that code page 437 lacks\n";
            good = false;
            continue;
        }
        lines.push_back(std::move(cp));
    }
    return good;
}

void Set(const std::vector<std::string>& given, bool detailedExitcodes, VerbResult& r)
{
    std::vector<std::string> lines;
    if (!Cp437Lines(given, lines, r)) {
        r.status = ExitStatus::Usage;
        return;
    }
    const Before before = LoadToChange();
    const std::size_t first = ConfigLinesRead + 1;
    const auto lineOf = [&](std::size_t line) -> std::string {
        if (line >= first && line - first < given.size()) return "'" + Printable(given[line - first]) + "'";
        return LineName(line);
    };
    std::vector<Finding> found;
    CheckReading([&](const ReadListener* listener) { ApplyConfigLines(lines, first, listener); },
                 [&found](const Finding& f) { found.push_back(f); }, {lineOf, true});
    bool refused = false;
    for (const Finding& f : found) {
        r.err += "zazize: --set" + (f.line >= first ? " " + lineOf(f.line) : std::string()) + ": " + Shown(f.message) +
                 "\n";
        refused = true;
    }
    if (refused) {
        r.status = ExitStatus::Usage;
        return;
    }
    SaveIfChanged(before, detailedExitcodes, r);
}

// Where the migration looked for external.bbb, for a script's message: the
// file of this machine, and for a DOS path on a drive without a map, that
// --drive gives it one.
std::string WhereLooked()
{
    const std::string_view dir = BbbsPath.View();
    std::string host = HostPath(std::string(dir) + "external.bbb");
    if (!host.starts_with("/")) {
        std::string here = Here();
        if (!here.ends_with("/")) here += '/';
        host = here + host;
    }
    std::string where = "looked for " + Printable(host);
    if (HasDriveLetter(dir) && DriveDirectory(dir[0]).empty()) {
        const char letter = static_cast<char>(dir[0] >= 'a' && dir[0] <= 'z' ? dir[0] - 0x20 : dir[0]);
        where += std::string("; DOS drive ") + letter + ": is not mapped: --drive " + letter +
                 "=DIR maps it to a directory of this machine";
    }
    return where;
}

// The BBBS migration's work without its screens, then the save: the counts
// of the status box on standard output, and the file saved as --set saves.
void Migrate(const std::string& given, bool detailedExitcodes, VerbResult& r)
{
    const std::string shown = "zazize: --migrate '" + Printable(given) + "': ";
    const bool utf8 = LocaleIsUtf8();
    const std::string path = utf8 ? Utf8ToCp437(given) : given;
    if (given.empty() || (utf8 && Cp437ToUtf8(path) != given) ||
        path.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos) {
        r.err += shown + "not a BBBS directory that can be typed in the migration\n";
        r.status = ExitStatus::Usage;
        return;
    }
    if (path.size() > String255::Capacity) {
        r.err += shown + "longer than the " + std::to_string(String255::Capacity) +
                 " characters the migration takes\n";
        r.status = ExitStatus::Usage;
        return;
    }
    const Before before = LoadToChange();
    if (!MigrateWork(String255(path))) {
        r.err += shown + "Could not find external.bbb in specified path.. (" + WhereLooked() + ")\n";
        r.status = ExitStatus::NoExternalBbb;
        return;
    }
    r.out += "Archivers; New    : " + std::to_string(ArchiversNew) + "\n";
    r.out += "           Updated: " + std::to_string(ArchiversUpdated) + "\n";
    r.out += "DirFiles;  New    : " + std::to_string(DirFilesNew) + "\n";
    if (DirFilesLeftOut > 0) r.out += LeftOutMessage(DirFilesLeftOut) + "\n";
    SaveIfChanged(before, detailedExitcodes, r);
}

}  // namespace

bool CheckConfig(const FindingSink& sink)
{
    bool loaded = false;
    ResetSettings();
    CheckReading([&loaded](const ReadListener* listener) { loaded = Load(listener); }, sink);
    return loaded;
}

VerbResult RunVerb(Verb verb, const std::vector<std::string>& setLines, const std::string& bbbsDirectory,
                   bool detailedExitcodes, const OutputSink& writeOut)
{
    VerbResult r;
    // The verbs that write take the same lock as the screen: on the kor.cfg
    // a save would write, however it is reached. The ones that only read
    // need none: a save replaces the file whole, and a rewrite in place is
    // never read half done.
    std::optional<EditLock> lock;
    if (verb == Verb::Set || verb == Verb::Migrate) {
        int linkError = 0;
        const std::string target = ConfigTargetPath(linkError);
        lock.emplace(target);
        if (lock->Status() == EditLock::State::Busy) {
            std::string by;
            if (lock->Holder() > 0) by = " by process " + std::to_string(lock->Holder());
            r.err = "zazize: kor.cfg in " + Here() + " is already being edited" + by + "\n";
            r.status = ExitStatus::Busy;
            return r;
        }
        if (lock->Status() == EditLock::State::Held) RemoveLeftoverSaves(target);
    }
    ConfigLeftPartWritten = false;
    int code = 0;
    std::string where;
    try {
        switch (verb) {
        case Verb::Print: Print(r); break;
        case Verb::Check: Check(r, writeOut); break;
        case Verb::Set: Set(setLines, detailedExitcodes, r); break;
        case Verb::Migrate: Migrate(bbbsDirectory, detailedExitcodes, r); break;
        }
        return r;
    } catch (const RuntimeErrorExit& e) {
        code = e.code;
        where = RuntimeErrorLine(e);
    } catch (const std::bad_alloc&) {
        code = ErrOutOfMemory;
        where = RuntimeErrorLine(RuntimeErrorExit{ErrOutOfMemory, 0, 0});
    }
    if (!where.empty() && where.back() == '\n') where.pop_back();
    r.out.clear();
    r.err += "zazize: " + where + " (" + SaveErrorText(code) + ")\n";
    if (ConfigLeftPartWritten)
        r.err += "zazize: " + ConfigName() + " may be left part-written: save again once the cause is mended\n";
    r.status = code;
    return r;
}
