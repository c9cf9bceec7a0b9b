#include "config/config_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "config/config_writer.h"
#include "config/settings.h"
#include "config/text_routines.h"
#include "platform/dos_files.h"
#include "screen/file_names.h"

namespace {

using Kind = ReadNote::Kind;

// --- Where a field lies in Settings, and its value as the reader tells it ---

template <std::size_t N>
std::string ValueText(const ShortString<N>& s)
{
    return std::string(s.View());
}
std::string ValueText(bool b) { return b ? "TRUE" : "FALSE"; }
std::string ValueText(std::uint16_t n) { return std::to_string(n); }
std::string ValueText(std::int32_t n) { return std::to_string(n); }

template <typename T>
struct Member {
    std::size_t offset = 0;
    std::string (*value)(const T&) = nullptr;
    std::string_view name;
};

template <typename T, auto M>
Member<T> MemberOf(const T& probe, std::string_view name)
{
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*M)) -
                                                 reinterpret_cast<const char*>(&probe));
    return {offset, [](const T& t) { return ValueText(t.*M); }, name};
}

enum class Area : std::uint8_t { Global, DirFile, FileType, Method };

struct Place {
    Area area = Area::Global;
    std::size_t entry = 0;   // 1 to the capacity; 0 for a global
    std::size_t member = 0;  // in the table of its area
};

// The fields of Settings, each with a number of its own: the global options
// and toggles, then every entry's fields list by list.
class FieldTable {
public:
    FieldTable()
    {
        SettingsRecord& s = Settings;
        using R = SettingsRecord;
        globals_ = {
            MemberOf<R, &R::tempdir>(s, "tempdir"),
            MemberOf<R, &R::bueddir>(s, "bueddir"),
            MemberOf<R, &R::logfile>(s, "logfile"),
            MemberOf<R, &R::userfile>(s, "userfile"),
            MemberOf<R, &R::recycle_bin>(s, "recycle_bin"),
            MemberOf<R, &R::nuke_msg_file>(s, "nuke_msg_file"),
            MemberOf<R, &R::colorfile>(s, "colorfile"),
            MemberOf<R, &R::commentfile>(s, "commentfile"),
            MemberOf<R, &R::redirect_ext>(s, "redirect_ext"),
            MemberOf<R, &R::bbbsregnum>(s, "bbbsregnum"),
            MemberOf<R, &R::bbbs333>(s, "bbbs333"),
            MemberOf<R, &R::bbbs333_10>(s, "bbbs333_10"),
            MemberOf<R, &R::strip_hi_diz>(s, "strip_hi_diz"),
            MemberOf<R, &R::strip_crlf_diz>(s, "strip_crlf_diz"),
            MemberOf<R, &R::strip_multi_space>(s, "strip_multi_space"),
            MemberOf<R, &R::mode50>(s, "mode50"),
            MemberOf<R, &R::use4dos>(s, "use4dos"),
            MemberOf<R, &R::show_ext_output>(s, "show_ext_output"),
            MemberOf<R, &R::use_area_description>(s, "use_area_description"),
        };
        const DirFile& d = *s.DirFiles.begin();
        dirFiles_ = {MemberOf<DirFile, &DirFile::path>(d, "path")};
        using F = FileType;
        const FileType& t = *s.FileTypes.begin();
        fileTypes_ = {
            MemberOf<F, &F::extension>(t, "extension"),
            MemberOf<F, &F::recognition_offset>(t, "recognition offset"),
            MemberOf<F, &F::recognition_bytes>(t, "recognition bytes"),
            MemberOf<F, &F::name>(t, "name"),
            MemberOf<F, &F::edit_os2>(t, "edit.os2"),
            MemberOf<F, &F::edit_dos>(t, "edit.dos"),
            MemberOf<F, &F::view_os2>(t, "view.os2"),
            MemberOf<F, &F::view_dos>(t, "view.dos"),
            MemberOf<F, &F::expand_os2>(t, "expand.os2"),
            MemberOf<F, &F::expand_dos>(t, "expand.dos"),
            MemberOf<F, &F::archive_os2>(t, "archive.os2"),
            MemberOf<F, &F::archive_dos>(t, "archive.dos"),
            MemberOf<F, &F::comment_os2>(t, "comment.os2"),
            MemberOf<F, &F::comment_dos>(t, "comment.dos"),
            MemberOf<F, &F::desc_offset>(t, "desc offset"),
            MemberOf<F, &F::desc_length>(t, "desc length"),
            MemberOf<F, &F::predesc>(t, "predesc"),
        };
        using N = NukeMethod;
        const NukeMethod& m = *s.NukeMethods.begin();
        methods_ = {
            MemberOf<N, &N::name>(m, "name"),
            MemberOf<N, &N::notify_user_file>(m, "notify_user_file"),
            MemberOf<N, &N::notify_sysop_file>(m, "notify_sysop_file"),
            MemberOf<N, &N::add_to_description>(m, "add_to_description"),
            MemberOf<N, &N::lookfor>(m, "lookfor"),
            // The actions, in the order a save writes them.
            MemberOf<N, &N::erase>(m, "erase"),
            MemberOf<N, &N::dizit>(m, "dizit"),
            MemberOf<N, &N::moveto>(m, "moveto"),
            MemberOf<N, &N::notify_user>(m, "notify_user"),
            MemberOf<N, &N::notify_sysop>(m, "notify_sysop"),
            MemberOf<N, &N::remove_credits>(m, "remove_credits"),
            MemberOf<N, &N::give_credits>(m, "give_credits"),
            MemberOf<N, &N::external>(m, "external"),
        };
    }

    // Member numbers the rules need.
    static constexpr std::size_t Extension = 0, RecognitionOffset = 1, RecognitionBytes = 2, DescOffset = 14,
                                 DescLength = 15;
    static constexpr std::size_t MethodName = 0, FirstAction = 5, Erase = 5;
    static constexpr std::size_t RecycleBin = 4;

    std::size_t Count() const
    {
        return globals_.size() + DirFileList::Capacity * dirFiles_.size() +
               FileTypeList::Capacity * fileTypes_.size() + NukeMethodList::Capacity * methods_.size();
    }

    // The place and number of the field at p; false when p is no field.
    bool Find(const void* p, Place& place, std::size_t& id) const
    {
        const char* c = static_cast<const char*>(p);
        std::size_t base = globals_.size();
        if (FindIn(c, Settings.DirFiles, dirFiles_, Area::DirFile, base, place, id)) return true;
        base += DirFileList::Capacity * dirFiles_.size();
        if (FindIn(c, Settings.FileTypes, fileTypes_, Area::FileType, base, place, id)) return true;
        base += FileTypeList::Capacity * fileTypes_.size();
        if (FindIn(c, Settings.NukeMethods, methods_, Area::Method, base, place, id)) return true;
        const char* record = reinterpret_cast<const char*>(&Settings);
        if (c < record || c >= record + sizeof(SettingsRecord)) return false;
        const auto offset = static_cast<std::size_t>(c - record);
        for (std::size_t i = 0; i < globals_.size(); ++i) {
            if (globals_[i].offset == offset) {
                place = {Area::Global, 0, i};
                id = i;
                return true;
            }
        }
        return false;
    }

    // The field's value in a configuration, as the reader tells it.
    std::string Value(const SettingsRecord& s, const Place& p) const
    {
        switch (p.area) {
        case Area::Global: return globals_[p.member].value(s);
        case Area::DirFile: return dirFiles_[p.member].value(s.DirFiles.begin()[p.entry - 1]);
        case Area::FileType: return fileTypes_[p.member].value(s.FileTypes.begin()[p.entry - 1]);
        case Area::Method: return methods_[p.member].value(s.NukeMethods.begin()[p.entry - 1]);
        }
        return {};
    }

    std::string_view Name(const Place& p) const
    {
        switch (p.area) {
        case Area::Global: return globals_[p.member].name;
        case Area::DirFile: return dirFiles_[p.member].name;
        case Area::FileType: return fileTypes_[p.member].name;
        case Area::Method: return methods_[p.member].name;
        }
        return {};
    }

    std::size_t IdOf(const Place& p) const
    {
        std::size_t base = globals_.size();
        if (p.area == Area::Global) return p.member;
        if (p.area == Area::DirFile) return base + (p.entry - 1) * dirFiles_.size() + p.member;
        base += DirFileList::Capacity * dirFiles_.size();
        if (p.area == Area::FileType) return base + (p.entry - 1) * fileTypes_.size() + p.member;
        base += FileTypeList::Capacity * fileTypes_.size();
        return base + (p.entry - 1) * methods_.size() + p.member;
    }

    std::size_t Members(Area a) const
    {
        switch (a) {
        case Area::Global: return globals_.size();
        case Area::DirFile: return dirFiles_.size();
        case Area::FileType: return fileTypes_.size();
        case Area::Method: return methods_.size();
        }
        return 0;
    }

private:
    template <typename List, typename T>
    static bool FindIn(const char* c, List& list, const std::vector<Member<T>>& members, Area area, std::size_t base,
                       Place& place, std::size_t& id)
    {
        const char* first = reinterpret_cast<const char*>(list.begin());
        if (c < first || c >= first + List::Capacity * sizeof(T)) return false;
        const auto at = static_cast<std::size_t>(c - first);
        const std::size_t inner = at % sizeof(T);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].offset == inner) {
                place = {area, at / sizeof(T) + 1, i};
                id = base + (at / sizeof(T)) * members.size() + i;
                return true;
            }
        }
        return false;
    }

    std::vector<Member<SettingsRecord>> globals_;
    std::vector<Member<DirFile>> dirFiles_;
    std::vector<Member<FileType>> fileTypes_;
    std::vector<Member<NukeMethod>> methods_;
};

const FieldTable& Fields()
{
    static const FieldTable table;
    return table;
}

std::uint64_t Hash(std::string_view text)
{
    std::uint64_t h = 1469598103934665603u;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211u;
    }
    return h;
}

bool Written(const SettingsRecord& s, Area area, std::size_t entry)
{
    switch (area) {
    case Area::Global: return true;
    case Area::DirFile: return !s.DirFiles.begin()[entry - 1].path.Empty();
    case Area::FileType: return !s.FileTypes.begin()[entry - 1].extension.Empty();
    case Area::Method: return !s.NukeMethods.begin()[entry - 1].name.Empty();
    }
    return false;
}

std::size_t CountOf(const SettingsRecord& s, Area area)
{
    switch (area) {
    case Area::Global: return 1;
    case Area::DirFile: return s.DirFiles.Count();
    case Area::FileType: return s.FileTypes.Count();
    case Area::Method: return s.NukeMethods.Count();
    }
    return 0;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool OnlyBlanks(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string LineName(std::size_t line) { return "line " + std::to_string(line); }

std::string Hex(unsigned char c)
{
    const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

// --- The check ---

// Hears the reader. In a first reading it learns, for every field, the last
// line that set it and the value that line gave (and tells what it can on
// the assumption that every value it hears is final); then Prepare saves and
// reads back what the reading gave; a second reading tells every line
// exactly, knowing all of that. Findings of a line are held until the next
// line begins, and told without repeats.
class SaveCheck {
public:
    explicit SaveCheck(const CheckOptions& options)
        : options_(options)
    {
        if (!options_.nameLine) options_.nameLine = LineName;
        listener_ = [this](const ReadNote& n) { Take(n); };
    }
    SaveCheck(const SaveCheck&) = delete;
    SaveCheck& operator=(const SaveCheck&) = delete;

    const ReadListener* Listener() const { return &listener_; }

    // Where the findings of the coming reading go; none while learning.
    // With a head, findings past what it keeps are only counted.
    void TellTo(const FindingSink* sink, const FindingsHead* head = nullptr)
    {
        sink_ = sink;
        head_ = head;
    }

    // After the first reading, on the Settings it gave: what a save writes
    // and the next load makes of it. From now on every finding is exact.
    void Prepare()
    {
        Flush();
        line_ = 0;
        Remember();
        final_ = std::make_unique<SettingsRecord>(Settings);
        // The save's text (which lower-cases the extensions of Settings,
        // read anew right after), and the next load of it into Settings.
        const std::string text = ComposeConfig(Settings);
        const std::size_t linesRead = ConfigLinesRead;
        ResetSettings();
        ApplyConfigText(text);
        ActionLineLengths(text);
        CompareWithNextLoad();
        Settings = *final_;
        ConfigLinesRead = linesRead;
        exact_ = true;
    }

    // After a reading: the last line's findings told.
    void EndReading()
    {
        Flush();
        line_ = 0;
    }

    // After a first reading and Prepare: whether what that reading told is
    // already exact (no field set twice to different values, nothing the
    // next load reads back otherwise).
    bool FirstReadingWasExact() const { return !setTwice_ && !anyLost_; }

private:
    void Add(std::string message, bool kept = false) { pending_.push_back({line_, std::move(message), kept}); }

    void Flush()
    {
        if (pending_.empty()) return;
        if (harmlessCut_ && cutFinding_ < pending_.size()) pending_[cutFinding_].message.clear();
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Finding& f = pending_[i];
            if (f.message.empty()) continue;
            bool repeated = false;
            for (std::size_t j = 0; j < i; ++j) repeated = repeated || pending_[j].message == f.message;
            if (!repeated && sink_) (*sink_)(f);
        }
        pending_.clear();
    }

    void Take(const ReadNote& n)
    {
        if (n.line != line_) {
            Flush();
            line_ = n.line;
            harmlessCut_ = false;
            cutFinding_ = SIZE_MAX;
        }
        if (n.kind == Kind::Set) {
            OnSet(n);
            return;
        }
        if (!sink_) return;
        if (head_ != nullptr && head_->first.size() >= head_->wanted) {
            CountOnly(n);
            return;
        }
        const std::string key(n.key);
        const std::string drops = ": a save drops this line";
        switch (n.kind) {
        case Kind::Set: break;
        case Kind::NotASetting:
            if (!IsWriterLine(n.text) && !OnlyBlanks(n.text)) Add("not a setting (no key and \"=\")" + drops);
            break;
        case Kind::UnknownKey: Add("unknown key " + Quoted(n.key) + drops); break;
        case Kind::LineCut:
            cutFinding_ = pending_.size();
            cutText_.assign(n.text);
            cutCount_ = n.count;
            Add("longer than 255 characters: the last " + std::to_string(n.count) + " ('" + std::string(n.text) +
                (n.count > n.text.size() ? "..." : "") + "') are cut");
            break;
        case Kind::ValueCut: Add(key + ": cut to " + std::to_string(n.count) + " characters: " + Quoted(n.text)); break;
        case Kind::ListFull: Add(key + ": the list is full (" + std::to_string(n.count) + " entries)" + drops); break;
        case Kind::NotBoolean:
            Add(key + ": " + Quoted(n.text) + " is neither TRUE nor FALSE: read as " + (n.number ? "TRUE" : "FALSE"));
            break;
        case Kind::NotNumber: Add(key + ": " + Quoted(n.text) + " is not a number: read as 0"); break;
        case Kind::NumberWraps:
            Add(key + ": " + Quoted(n.text) + " is out of range: read as " + std::to_string(n.number));
            break;
        case Kind::PieceIgnored: Add(key + ": " + Quoted(n.text) + " matches nothing: a save drops it"); break;
        case Kind::EraseDropped: Add(key + ": erase gives way to moveto: a save drops it"); break;
        case Kind::NoComma: Add(key + ": " + Quoted(n.text) + " has no comma: a save drops it"); break;
        case Kind::NoFileType:
            Add(key + ": no file type " + Quoted(n.key.substr(0, n.key.find('.'))) + " is defined above" + drops);
            break;
        case Kind::NoNukeMethod:
            Add(key + (options_.setLines ? ": no nuke_name LINE before it names the method" : ": no nuke_name above" + drops));
            break;
        case Kind::MethodDropped: Add(key + ": its nuke method did not fit the list" + drops); break;
        case Kind::EmptyEntry: {
            std::string upper = key;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
            if (upper == "DIRFILE")
                Add(key + ": empty" + drops);
            else if (upper == "NUKE_NAME")
                Add(key + ": empty: a save drops the method with its lines");
            else
                Add(key + ": no extension before the dot: a save drops the file type with its lines");
            break;
        }
        case Kind::TextAfterEnd: Add("text after the end-of-file mark (Ctrl-Z) is not read: a save drops it"); break;
        }
    }

    // Once a box has the findings it shows, the rest are only counted: a
    // line with a finding is marked without its words.
    void CountOnly(const ReadNote& n)
    {
        switch (n.kind) {
        case Kind::NotASetting:
            if (IsWriterLine(n.text) || OnlyBlanks(n.text)) return;
            break;
        case Kind::LineCut:
            cutFinding_ = pending_.size();
            cutText_.assign(n.text);
            cutCount_ = n.count;
            break;
        default: break;
        }
        if (pending_.empty() || cutFinding_ == pending_.size() - 1) pending_.push_back({line_, "-", false});
    }

    // The tables of what each field was last set by, made at the first
    // setting heard (a reading of no kor.cfg needs none).
    void Remember()
    {
        if (!lastLine_.empty()) return;
        lastLine_.assign(Fields().Count(), 0);
        lastHash_.assign(Fields().Count(), 0);
    }

    void OnSet(const ReadNote& n)
    {
        Place place;
        std::size_t id = 0;
        if (!Fields().Find(n.field, place, id)) return;
        Remember();
        const std::uint64_t hash = Hash(n.text);
        if (!exact_) {
            if (lastLine_[id] != 0 && lastHash_[id] != hash) setTwice_ = true;
            lastLine_[id] = static_cast<std::uint32_t>(n.line);
            lastHash_[id] = hash;
        }
        if (!sink_) return;
        const std::string_view key = n.key;
        for (const char c : n.text) {
            if (static_cast<unsigned char>(c) < 0x20) {
                Add(std::string(key) + ": holds the control character " + Hex(static_cast<unsigned char>(c)) +
                        ", which the screen does not let into a value",
                    true);
                break;
            }
        }
        if (EntryNotWritten(place, key)) return;
        // Exact: whether a value the field ends with, set by this line or a
        // later one, differs.
        const bool overridden = exact_ && lastHash_[id] != hash;
        if (place.area == Area::Global && place.member == FieldTable::RecycleBin && !overridden) {
            RecycleBin(key, n.text);
            return;
        }
        if (overridden) {
            SetAgain(n, place, id);
            return;
        }
        if (place.area == Area::FileType && FileTypeRule(n, place)) return;
        if (exact_ && lost_[id]) LostAtNextLoad(n, place);
    }

    // An entry by the line that began it; one begun before the lines heard
    // (--set's LINEs on a kor.cfg) is named without.
    std::string EntryOf(std::string_view entry, std::size_t begun) const
    {
        if (begun == 0) return "its " + std::string(entry);
        return "the " + std::string(entry) + " of " + options_.nameLine(begun);
    }

    // A line of an entry a save leaves out; the line that begins the entry
    // is told by the reader.
    bool EntryNotWritten(const Place& place, std::string_view key)
    {
        const SettingsRecord& s = Settings;
        if (place.area == Area::FileType) {
            if (!s.FileTypes.begin()[place.entry - 1].extension.Empty()) return false;
            if (place.member <= FieldTable::RecognitionBytes) return true;  // its .define line
            const std::size_t begun =
                lastLine_[Fields().IdOf({Area::FileType, place.entry, FieldTable::Extension})];
            Add(std::string(key) + ": " + EntryOf("file type", begun) +
                " has no extension: a save drops it with its lines");
            return true;
        }
        if (place.area == Area::Method) {
            if (!s.NukeMethods.begin()[place.entry - 1].name.Empty()) return false;
            if (place.member == FieldTable::MethodName) return true;  // its nuke_name line
            const std::size_t begun =
                lastLine_[Fields().IdOf({Area::Method, place.entry, FieldTable::MethodName})];
            Add(std::string(key) + ": " + EntryOf("nuke method", begun) +
                " has no name: a save drops it with its lines");
            return true;
        }
        return place.area == Area::DirFile && s.DirFiles.begin()[place.entry - 1].path.Empty();
    }

    // The reader appends a backslash to the recycle bin at the end; a line
    // of 256 characters whose one cut character is that backslash comes
    // back as it stands.
    void RecycleBin(std::string_view key, std::string_view value)
    {
        if (value.empty() || value.back() == '\\' || value.size() >= String255::Capacity) return;
        if (cutFinding_ != SIZE_MAX && cutCount_ <= cutText_.size() && TrimSpaces(cutText_) == "\\" &&
            cutText_.front() == '\\') {
            harmlessCut_ = true;
            return;
        }
        Add(std::string(key) + ": a save writes it with a backslash at the end: " + Quoted(std::string(value) + "\\"));
    }

    void SetAgain(const ReadNote& n, const Place& place, std::size_t id)
    {
        const std::string key(n.key);
        const std::size_t winner = lastLine_[id];
        const bool erase = place.area == Area::Method && place.member == FieldTable::Erase && n.text == "TRUE";
        if (winner != n.line) {
            if (erase)
                Add(key + ": erase gives way to the moveto of " + options_.nameLine(winner) + ": a save drops it");
            else
                Add(key + ": set again on " + options_.nameLine(winner) + ", which wins");
        } else if (erase) {
            Add(key + ": erase gives way to moveto: a save drops it");
        } else {
            Add(key + ": " + Quoted(n.text) + " gives way to " + Quoted(Fields().Value(*final_, place)) +
                " later on this line: a save drops it");
        }
    }

    // What a save leaves out of a file type: a description without a
    // positive length, an offset without recognition bytes. True when the
    // line is told.
    bool FileTypeRule(const ReadNote& n, const Place& place)
    {
        const FileType& live = Settings.FileTypes.begin()[place.entry - 1];
        const std::string key(n.key);
        if (place.member == FieldTable::DescLength) {
            const std::int32_t length = exact_ ? final_->FileTypes.begin()[place.entry - 1].desc_length
                                               : live.desc_length;
            if (length > 0 || (length == 0 && live.desc_offset.Empty())) return false;
            Add(key + ": length " + std::to_string(length) + " is not above 0: a save drops this line");
            return true;
        }
        if (place.member == FieldTable::DescOffset) {
            // Told with the length, which the same line sets next.
            return !exact_ || final_->FileTypes.begin()[place.entry - 1].desc_length <= 0;
        }
        if (place.member == FieldTable::RecognitionOffset) {
            return !exact_ || final_->FileTypes.begin()[place.entry - 1].recognition_bytes.Empty();
        }
        if (place.member == FieldTable::RecognitionBytes && n.text.empty() && !live.recognition_offset.Empty()) {
            Add(key + ": an offset without recognition bytes: a save drops the offset");
            return true;
        }
        return false;
    }

    // A field whose value the next load reads back otherwise than a save
    // writes it.
    void LostAtNextLoad(const ReadNote& n, const Place& place)
    {
        const std::size_t id = Fields().IdOf(place);
        const std::string key(n.key);
        if (place.area == Area::Method && place.member >= FieldTable::FirstAction) {
            const std::size_t length = actionLine_[place.entry - 1];
            if (length > LineReader::MaxLine) {
                std::string what(Fields().Name(place));
                if (n.text != "TRUE") what += " " + Quoted(n.text);
                Add(key + ": a save writes the method's actions as a line of " + std::to_string(length) +
                    " characters, and the next load cuts " + what + " from it");
                return;
            }
        }
        if (place.area == Area::FileType && place.member > FieldTable::RecognitionBytes) {
            const std::size_t target = mergedInto_[place.entry - 1];
            if (target != 0) {
                const std::size_t begun =
                    lastLine_[Fields().IdOf({Area::FileType, target, FieldTable::Extension})];
                Add(key + ": the next load gives this line to " +
                    (begun == 0 ? std::string("an earlier file type") : EntryOf("file type", begun)) +
                    ", whose extension a save writes the same");
                return;
            }
        }
        std::string_view back;
        for (const auto& [lostId, value] : comesBackAs_)
            if (lostId == id) back = value;
        Add(key + ": " + std::string(Fields().Name(place)) + " " + Quoted(Fields().Value(*final_, place)) +
            " comes back from the next load as " + Quoted(back));
    }

    // The length of the nuke_action line a save writes for each method.
    void ActionLineLengths(const std::string& text)
    {
        actionLine_.assign(NukeMethodList::Capacity, 0);
        std::size_t written = 0;
        std::vector<std::size_t> byRank;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string_view line = std::string_view(text).substr(start, end - start);
            start = end + 2;
            if (line.starts_with("nuke_name=")) {
                ++written;
                byRank.resize(written, 0);
            } else if (written > 0 && line.starts_with("nuke_action=")) {
                byRank[written - 1] = line.size();
            }
        }
        const SettingsRecord& s = *final_;
        std::size_t r = 0;
        for (std::size_t e = 1; e <= s.NukeMethods.Count(); ++e)
            if (Written(s, Area::Method, e) && r < byRank.size()) actionLine_[e - 1] = byRank[r++];
    }

    // Which fields of the entries a save writes come back from the next
    // load otherwise; entries are matched in order, leaving out those a
    // save does not write.
    void CompareWithNextLoad()
    {
        const FieldTable& fields = Fields();
        lost_.assign(fields.Count(), false);
        anyLost_ = false;
        const SettingsRecord& s = *final_;
        for (const Area area : {Area::Global, Area::DirFile, Area::FileType, Area::Method}) {
            std::size_t written = 0;
            const std::size_t count = area == Area::Global ? 1 : CountOf(s, area);
            for (std::size_t e = 1; e <= count; ++e) {
                if (area != Area::Global && !Written(s, area, e)) continue;
                ++written;
                const bool there = area == Area::Global || written <= CountOf(Settings, area);
                for (std::size_t m = 0; m < fields.Members(area); ++m) {
                    const Place here{area, area == Area::Global ? 0 : e, m};
                    const Place back{area, area == Area::Global ? 0 : written, m};
                    std::string now = there ? fields.Value(Settings, back) : std::string();
                    if (there && fields.Value(s, here) == now) continue;
                    lost_[fields.IdOf(here)] = true;
                    comesBackAs_.emplace_back(fields.IdOf(here), std::move(now));
                    anyLost_ = true;
                }
            }
        }
        // File types whose extensions a save writes alike: the next load
        // gives the lines of the later ones to the first.
        mergedInto_.assign(FileTypeList::Capacity, 0);
        std::vector<String255> writtenAs(s.FileTypes.Count() + 1);
        for (std::size_t e = 1; e <= s.FileTypes.Count(); ++e) {
            if (!Written(s, Area::FileType, e)) continue;
            writtenAs[e] = UpperCase(LowerString(String255(s.FileTypes[e].extension.View())));
            for (std::size_t j = 1; j < e; ++j) {
                if (Written(s, Area::FileType, j) && writtenAs[j].View() == writtenAs[e].View()) {
                    mergedInto_[e - 1] = j;
                    break;
                }
            }
        }
    }

    CheckOptions options_;
    ReadListener listener_;
    const FindingSink* sink_ = nullptr;
    const FindingsHead* head_ = nullptr;
    bool exact_ = false;
    bool setTwice_ = false;
    bool anyLost_ = false;

    // Per field: the last line that set it and a hash of that value.
    std::vector<std::uint32_t> lastLine_;
    std::vector<std::uint64_t> lastHash_;

    std::unique_ptr<SettingsRecord> final_;  // what the reading gave
    // The values that come back otherwise from the next load.
    std::vector<std::pair<std::size_t, std::string>> comesBackAs_;
    std::vector<bool> lost_;
    std::vector<std::size_t> actionLine_;
    std::vector<std::size_t> mergedInto_;

    // The line being heard.
    std::size_t line_ = 0;
    std::vector<Finding> pending_;
    std::size_t cutFinding_ = SIZE_MAX;
    std::string cutText_;
    std::size_t cutCount_ = 0;
    bool harmlessCut_ = false;
};

}  // namespace

void CheckReading(const std::function<void(const ReadListener*)>& read, const FindingSink& sink,
                  const CheckOptions& options)
{
    const auto start = std::make_unique<SettingsRecord>(Settings);
    SaveCheck check(options);
    read(check.Listener());
    check.EndReading();
    check.Prepare();
    Settings = *start;
    check.TellTo(&sink);
    read(check.Listener());
    check.EndReading();
}

bool FieldValue(const SettingsRecord& s, const void* field, std::string& value)
{
    Place place;
    std::size_t id = 0;
    if (!Fields().Find(field, place, id)) return false;
    value = Fields().Value(s, place);
    return true;
}

void FindingsHead::Add(const Finding& f)
{
    if (f.kept) return;
    if (lines == 0 || f.line != lastLine_) ++lines;
    lastLine_ = f.line;
    if (first.size() < wanted) first.push_back(f);
}

bool LoadConfigFinding(FindingsHead& head)
{
    FindingsHead found = head;
    const FindingSink sink = [&found](const Finding& f) { found.Add(f); };
    SaveCheck check({});
    check.TellTo(&sink, &found);
    const bool loaded = LoadConfig(check.Listener());
    check.EndReading();
    if (!loaded) return false;
    check.Prepare();
    if (!check.FirstReadingWasExact()) {
        found = head;
        ResetSettings();
        LoadConfig(check.Listener());
        check.EndReading();
    }
    head = found;
    return true;
}
