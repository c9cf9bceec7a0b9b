#include "shell/verbs.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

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

std::string Quoted(std::string_view cp437)
{
    return "'" + Shown(cp437) + "'";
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

bool OnlyBlanks(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string LineName(std::size_t line)
{
    return "line " + std::to_string(line);
}

// Hears what the reader decided and turns it into findings; after the
// reading, Findings adds what the writer would leave out and which of
// repeated keys win.
class Checker {
public:
    // For --set, nameLine names the LINEs.
    explicit Checker(std::function<std::string(std::size_t)> nameLine = LineName, bool setLines = false)
        : nameLine_(std::move(nameLine)), setLines_(setLines)
    {
        listener_ = [this](const ReadNote& n) { Take(n); };
    }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    const ReadListener* Listener() const { return &listener_; }

    std::vector<Finding> Findings(const SettingsRecord& settings)
    {
        std::vector<Finding> found = found_;
        const auto add = [&found](std::size_t line, std::string message) {
            found.push_back({line, std::move(message)});
        };
        // A key set more than once: every earlier value that differs from
        // the last one is lost.
        for (const auto& [field, sets] : sets_) {
            const SetBy& winner = sets.back();
            for (std::size_t i = 0; i + 1 < sets.size(); ++i)
                if (sets[i].value != winner.value)
                    add(sets[i].line, Shown(sets[i].key) + ": set again on " + nameLine_(winner.line) + ", which wins");
        }
        // What the writer leaves out of a file type.
        for (const FileType& t : settings.FileTypes) {
            if (t.extension.Empty()) continue;
            if (const SetBy* desc = LastSet(&t.desc_length); desc && t.desc_length <= 0)
                add(desc->line, Shown(desc->key) + ": length " + std::to_string(t.desc_length) +
                                    " is not above 0: a save drops this line");
            if (const SetBy* offset = LastSet(&t.recognition_offset);
                offset && !t.recognition_offset.Empty() && t.recognition_bytes.Empty())
                add(offset->line, Shown(offset->key) + ": an offset without recognition bytes: a save drops the offset");
        }
        // A line the writer would make longer than the reader takes.
        auto copy = std::make_unique<SettingsRecord>(settings);
        const std::string text = ComposeConfig(*copy);
        std::string_view methodName;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            const std::string_view line = std::string_view(text).substr(start, end - start);
            start = end + 2;
            if (line.starts_with("nuke_name=")) methodName = line.substr(10);
            if (line.size() <= LineReader::MaxLine) continue;
            std::size_t where = 0;
            for (const NukeMethod& m : settings.NukeMethods)
                if (m.name.View() == methodName)
                    if (const SetBy* named = LastSet(&m.name)) where = named->line;
            const std::string_view key = line.substr(0, line.find('='));
            add(where, Shown(key) + " of the nuke method " + Quoted(methodName) + " would be written as a line of " +
                           std::to_string(line.size()) + " characters: the next load cuts it to 255");
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Finding& a, const Finding& b) {
                                    return a.line == b.line && a.message == b.message;
                                }),
                    found.end());
        return found;
    }

private:
    struct SetBy {
        std::size_t line;
        std::string key;
        std::string value;
    };

    const SetBy* LastSet(const void* field) const
    {
        const auto it = sets_.find(field);
        return it == sets_.end() ? nullptr : &it->second.back();
    }

    void Take(const ReadNote& n)
    {
        const std::string key = Shown(n.key);
        const auto add = [this, &n](std::string message) { found_.push_back({n.line, std::move(message)}); };
        const std::string drops = ": a save drops this line";
        switch (n.kind) {
        case Kind::Set: sets_[n.field].push_back({n.line, std::string(n.key), std::string(n.text)}); break;
        case Kind::NotASetting:
            if (!IsWriterLine(n.text) && !OnlyBlanks(n.text)) add("not a setting (no key and \"=\")" + drops);
            break;
        case Kind::UnknownKey: add("unknown key " + Quoted(n.key) + drops); break;
        case Kind::LineCut:
            add("longer than 255 characters: the last " + std::to_string(n.count) + " ('" + Shown(n.text) +
                (n.count > n.text.size() ? "..." : "") + "') are cut");
            break;
        case Kind::ValueCut: add(key + ": cut to " + std::to_string(n.count) + " characters: " + Quoted(n.text)); break;
        case Kind::ListFull:
            add(key + ": the list is full (" + std::to_string(n.count) + " entries)" + drops);
            break;
        case Kind::NotBoolean:
            add(key + ": " + Quoted(n.text) + " is neither TRUE nor FALSE: read as " + (n.number ? "TRUE" : "FALSE"));
            break;
        case Kind::NotNumber: add(key + ": " + Quoted(n.text) + " is not a number: read as 0"); break;
        case Kind::NumberWraps:
            add(key + ": " + Quoted(n.text) + " is out of range: read as " + std::to_string(n.number));
            break;
        case Kind::PieceIgnored: add(key + ": " + Quoted(n.text) + " matches nothing: a save drops it"); break;
        case Kind::EraseDropped: add(key + ": erase gives way to moveto: a save drops it"); break;
        case Kind::NoComma: add(key + ": " + Quoted(n.text) + " has no comma: a save drops it"); break;
        case Kind::NoFileType:
            add(key + ": no file type " + Quoted(n.key.substr(0, n.key.find('.'))) + " is defined above" + drops);
            break;
        case Kind::NoNukeMethod:
            add(key + (setLines_ ? ": no nuke_name LINE before it names the method" : ": no nuke_name above" + drops));
            break;
        case Kind::MethodDropped: add(key + ": its nuke method did not fit the list" + drops); break;
        case Kind::EmptyEntry: {
            std::string upper(n.key);
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
            if (upper == "DIRFILE")
                add(key + ": empty" + drops);
            else if (upper == "NUKE_NAME")
                add(key + ": empty: a save drops the method with its lines");
            else if (upper.starts_with("NUKE_"))
                add(key + ": its nuke method has an empty name" + drops);
            else if (upper.find(".DEFINE") != std::string::npos)
                add(key + ": no extension before the dot: a save drops the file type with its lines");
            else
                add(key + ": its file type has no extension" + drops);
            break;
        }
        case Kind::TextAfterEnd: add("text after the end-of-file mark (Ctrl-Z) is not read: a save drops it"); break;
        }
    }

    std::function<std::string(std::size_t)> nameLine_;
    bool setLines_ = false;
    ReadListener listener_;
    std::vector<Finding> found_;
    std::map<const void*, std::vector<SetBy>> sets_;
};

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

void Check(VerbResult& r)
{
    bool loaded = false;
    const std::vector<Finding> found = CheckConfig(loaded);
    if (!loaded) {
        r.err += "zazize: no kor.cfg in " + Here() + ": a save would write the presets\n";
        return;
    }
    const std::string name = ConfigName();
    for (const Finding& f : found)
        r.out += name + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + f.message + "\n";
    if (!found.empty()) r.status = ExitStatus::CheckFound;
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
    Checker fileChecker;
    before.existed = Load(fileChecker.Listener());
    before.lost = fileChecker.Findings(Settings);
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
    for (const Finding& f : before.lost)
        r.err += "zazize: " + name + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + f.message +
                 "\n";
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
    Checker setChecker(lineOf, true);
    ApplyConfigLines(lines, first, setChecker.Listener());
    // A LINE is refused for what a save does to that LINE; what the LINEs
    // do to the file's own lines (an erase given way to a moveto) is told.
    bool refused = false;
    std::string toldOfFile;
    for (const Finding& f : setChecker.Findings(Settings)) {
        if (f.line >= first) {
            r.err += "zazize: --set " + lineOf(f.line) + ": " + f.message + "\n";
            refused = true;
        } else if (std::none_of(before.lost.begin(), before.lost.end(),
                                [&f](const Finding& l) { return l.message == f.message; })) {
            toldOfFile += "zazize: " + ConfigName() + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) +
                          ": " + f.message + "\n";
        }
    }
    if (refused) {
        r.status = ExitStatus::Usage;
        return;
    }
    r.err += toldOfFile;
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

std::vector<Finding> CheckConfig(bool& loaded)
{
    Checker checker;
    loaded = Load(checker.Listener());
    return checker.Findings(Settings);
}

VerbResult RunVerb(Verb verb, const std::vector<std::string>& setLines, const std::string& bbbsDirectory,
                   bool detailedExitcodes)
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
        case Verb::Check: Check(r); break;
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
