/*
 * Reads kor.cfg-style lines into the global Settings: each line is split at its first "=" into a
 * key and a trimmed value, the key is upper-cased and sent either to a global key found through a
 * hashed table or, when it holds a dot, to a file-type key whose suffixes pick the fields of an
 * entry found by its extension. A Loader carries the state of one reading: the line number, the
 * raw key, the listener, and which nuke method the per-method lines go to. When a listener is
 * given, each store, cut, refusal or line that is not understood is told to it as a ReadNote, so a
 * caller can see what every line did. LoadConfig reads the file under a shared content lock,
 * ApplyConfigText reads bytes, and ApplyConfigLines reads lines that name entries already there;
 * each of them ends with FinishLoad.
 */
#include "config/config_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/settings.h"
#include "config/text_routines.h"
#include "platform/dos_files.h"
#include "platform/edit_lock.h"
#include "screen/file_names.h"

// Set by LoadConfig only when the file exists but fails to open with an error other than ENOENT or
// ENOTDIR; LoadConfig resets it to zero each time.
int ConfigOpenError = 0;
// The number of the last line ReadAll handled; LoadConfig resets it first, and ApplyConfigLines
// does not touch it.
std::size_t ConfigLinesRead = 0;

namespace {

// Equality of short texts without a library call per comparison.
inline bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// One value per global key; ApplyGlobalKey switches on it, and GlobalKeys ties each value to the
// name it is written under.
enum class Key : std::uint8_t {
    TempDir,
    BuedDir,
    LogFile,
    UserFile,
    RecycleBin,
    NukeMsgFile,
    ColorFile,
    CommentFile,
    RedirectExt,
    DirFileKey,
    BbbsRegNum,
    Use4Dos,
    Bbbs333,
    Bbbs333_10,
    Mode50,
    StripCrlfDiz,
    StripHiDiz,
    StripMultiSpace,
    ShowExtOutput,
    UseAreaDescription,
    LogLevelKey,
    NukeName,
    NukeNotifyUserFile,
    NukeNotifySysopFile,
    NukeAddToDescription,
    NukeLookFor,
    NukeAction,
};

struct KeyName {
    std::string_view Name;
    Key Id = Key::TempDir;
};

// Names are in capitals because ApplyLine upper-cases a key before the lookup, and none holds a
// dot, which is how ApplyLine tells them from file-type keys.
constexpr std::array<KeyName, 27> GlobalKeys{{
    {"TEMPDIR", Key::TempDir},
    {"BUEDDIR", Key::BuedDir},
    {"LOGFILE", Key::LogFile},
    {"USERFILE", Key::UserFile},
    {"RECYCLE_BIN", Key::RecycleBin},
    {"NUKE_MSG_FILE", Key::NukeMsgFile},
    {"COLORFILE", Key::ColorFile},
    {"COMMENTFILE", Key::CommentFile},
    {"REDIRECT_EXT", Key::RedirectExt},
    {"DIRFILE", Key::DirFileKey},
    {"BBBSREGNUM", Key::BbbsRegNum},
    {"USE4DOS", Key::Use4Dos},
    {"BBBS333", Key::Bbbs333},
    {"BBBS333_10", Key::Bbbs333_10},
    {"MODE50", Key::Mode50},
    {"STRIP_CRLF_DIZ", Key::StripCrlfDiz},
    {"STRIP_HI_DIZ", Key::StripHiDiz},
    {"STRIP_MULTI_SPACE", Key::StripMultiSpace},
    {"SHOW_EXT_OUTPUT", Key::ShowExtOutput},
    {"USE_AREA_DESCRIPTION", Key::UseAreaDescription},
    {"LOGLEVEL", Key::LogLevelKey},
    {"NUKE_NAME", Key::NukeName},
    {"NUKE_NOTIFY_USER_FILE", Key::NukeNotifyUserFile},
    {"NUKE_NOTIFY_SYSOP_FILE", Key::NukeNotifySysopFile},
    {"NUKE_ADD_TO_DESCRIPTION", Key::NukeAddToDescription},
    {"NUKE_LOOKFOR", Key::NukeLookFor},
    {"NUKE_ACTION", Key::NukeAction},
}};

// The global keys by a hash of their length and three of their bytes: a
// table lookup and one comparison per line. Building the table fails to
// compile if two keys ever share a slot.
constexpr std::size_t KeyHash(std::string_view k)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(k[i])); };
    // Reads the last two bytes, so the key needs at least two; FindGlobalKey checks that. For
    // MODE50: 6 + 77*6 + 48 + 53*42 = 2742, and 2742 & 63 = 54.
    return (k.size() + byte(0) * 6 + byte(k.size() - 1) + byte(k.size() - 2) * 42) & 63;
}

constexpr std::array<KeyName, 64> MakeKeyTable()
{
    // Value-initialised slots have empty names, and an empty name is what marks a free slot.
    std::array<KeyName, 64> table{};
    for (const KeyName& k : GlobalKeys) {
        KeyName& slot = table[KeyHash(k.Name)];
        // A throw during constant evaluation stops the build, so a clash never reaches run time.
        if (!slot.Name.empty()) throw "two global keys share a slot";
        slot = k;
    }
    return table;
}

constexpr std::array<KeyName, 64> KeyTable = MakeKeyTable();

bool FindGlobalKey(std::string_view key, Key& id)
{
    // A key of one byte or none cannot be a global key, and KeyHash would read before its start.
    if (key.size() < 2) return false;
    const KeyName& slot = KeyTable[KeyHash(key)];
    // The slot may be empty or hold another key with the same hash, so the whole name is compared;
    // an empty slot fails on length.
    if (!Same(slot.Name, key)) return false;
    id = slot.Id;
    return true;
}

// Whether the value, compared in capitals, equals an upper-case word.
bool EqualsInCapitals(std::string_view value, std::string_view upperWord)
{
    // Only a to z are raised; any other byte, including bytes above 127, must match exactly.
    if (value.size() != upperWord.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
        if (c != upperWord[i]) return false;
    }
    return true;
}

// Cuts a list value into its pieces: up to each comma exactly as it stands,
// the piece after the last comma without its outer spaces.
template <typename F>
void ForEachPiece(std::string_view value, F&& apply)
{
    // Example: "a, b ,c " gives "a", " b " and "c"; "a," gives only "a", and an empty value gives
    // no piece at all.
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (comma == std::string_view::npos) {
            apply(TrimSpaces(value));
            return;
        }
        apply(value.substr(0, comma));
        value.remove_prefix(comma + 1);
    }
}

// A piece with A to Z turned into a to z, in a buffer of the caller's.
std::string_view LowerAscii(std::string_view piece, char* buf)
{
    // buf must hold piece.size() bytes, and the view returned points into buf, so it lives only as
    // long as buf does.
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        buf[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    }
    return {buf, piece.size()};
}

// The word after the first one (ExtractWords(2, 1, piece)).
std::string_view SecondWord(std::string_view piece)
{
    const std::string_view first = FirstWord(piece);
    if (first.empty()) return {};
    // The end of the first word is found by pointer difference, which takes the view FirstWord
    // returns as lying inside piece.
    const std::size_t after = static_cast<std::size_t>(first.data() - piece.data()) + first.size();
    return FirstWord(piece.substr(after));
}

// The suffixes of file-type keys, each a bit.
enum Suffix : std::uint16_t {
    // Each suffix is its own bit, so a key can carry several and ApplyFileTypeKey stores the value
    // into every field they name.
    SufDefine = 1 << 0,
    SufName = 1 << 1,
    SufPreDesc = 1 << 2,
    SufDesc = 1 << 3,
    SufExpandOs2 = 1 << 4,
    SufExpandDos = 1 << 5,
    SufArchiveOs2 = 1 << 6,
    SufArchiveDos = 1 << 7,
    SufEditOs2 = 1 << 8,
    SufEditDos = 1 << 9,
    SufViewOs2 = 1 << 10,
    SufViewDos = 1 << 11,
    SufCommentOs2 = 1 << 12,
    SufCommentDos = 1 << 13,
};

struct SuffixName {
    std::string_view Text;
    Suffix Bit;
};

// The order does not matter: SuffixesIn tests every suffix at every dot of the key.
constexpr std::array<SuffixName, 14> Suffixes{{
    {".DEFINE", SufDefine},
    {".NAME", SufName},
    {".PREDESC", SufPreDesc},
    {".DESC", SufDesc},
    {".EXPAND.OS2", SufExpandOs2},
    {".EXPAND.DOS", SufExpandDos},
    {".ARCHIVE.OS2", SufArchiveOs2},
    {".ARCHIVE.DOS", SufArchiveDos},
    {".EDIT.OS2", SufEditOs2},
    {".EDIT.DOS", SufEditDos},
    {".VIEW.OS2", SufViewOs2},
    {".VIEW.DOS", SufViewDos},
    {".COMMENT.OS2", SufCommentOs2},
    {".COMMENT.DOS", SufCommentDos},
}};

// Which suffixes the key contains anywhere (each begins with a dot, so only
// the key's dots need looking at).
unsigned SuffixesIn(std::string_view key, std::size_t firstDot)
{
    unsigned found = 0;
    // Example: "ZIP.DESC.NAME" with firstDot 3 matches ".DESC" at the first dot and ".NAME" at the
    // second, giving SufDesc | SufName.
    for (std::size_t i = firstDot; i < key.size(); ++i) {
        if (key[i] != '.') continue;
        const std::string_view rest = key.substr(i);
        // A dot at the very end cannot begin a suffix, and rest[1] is read below.
        if (rest.size() < 2) continue;
        // The second byte rejects most suffixes cheaply; the size test keeps a shorter rest out of
        // the full comparison.
        for (const SuffixName& s : Suffixes)
            if (s.Text[1] == rest[1] && rest.size() >= s.Text.size() && Same(rest.substr(0, s.Text.size()), s.Text))
                found |= s.Bit;
    }
    return found;
}

// The first space or "=" from p on, or end; sixteen bytes at a step where
// SSE2 is there.
inline const char* FindSpaceOrEquals(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i equals = _mm_set1_epi8('=');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // movemask gives one bit per byte in the same order, so the lowest set bit is the offset
        // of the first space or "=" in the block.
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, equals))));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && *p != ' ' && *p != '=') ++p;
    return p;
}

using Note = ReadNote::Kind;

// The state of one reading: the line number, the listener if any, and
// whether the last nuke_name line was refused because the list was full (its
// per-method lines are then dropped too).
struct Loader {
    // Not null only when the caller gave a listener that holds a target (see Given); Tell
    // dereferences it, so every call of Tell is guarded by a check of it.
    const ReadListener* listener = nullptr;
    // Lines of --set: each names its entry rather than adding a twin.
    bool namedEntries = false;
    std::size_t lineNo = 0;
    // The key as written, before upper-casing, filled only with a listener; NextLine clears it so
    // notes told before a key is known carry none.
    std::string_view rawKey;
    // Set when nuke_name found the list full and cleared by the next accepted nuke_name, so that
    // the per-method lines after a refused name do not land in the method before it.
    bool methodRefused = false;
    // namedEntries: the method that per-method lines go to (1 to count), 0 for none.
    std::size_t namedMethod = 0;

    void Tell(Note kind, std::string_view text = {}, std::int64_t number = 0, std::size_t count = 0,
              const void* field = nullptr) const
    {
        ReadNote n;
        n.kind = kind;
        n.line = lineNo;
        n.key = rawKey;
        n.text = text;
        n.number = number;
        n.count = count;
        n.field = field;
        (*listener)(n);
    }

    template <std::size_t N>
    void Store(ShortString<N>& field, std::string_view value)
    {
        field = value;
        if (listener) {
            // The note quotes the text as stored and gives N as its count.
            if (value.size() > N) Tell(Note::ValueCut, field.View(), 0, N, &field);
            Tell(Note::Set, field.View(), 0, 0, &field);
        }
    }

    // An action of a nuke method switched on or off.
    void SetFlag(bool& field, bool on)
    {
        field = on;
        if (listener) Tell(Note::Set, on ? "TRUE" : "FALSE", 0, 0, &field);
    }

    void StoreToggle(bool& field, std::string_view value, bool trueOnly)
    {
        const bool isTrue = EqualsInCapitals(value, "TRUE");
        const bool isFalse = !isTrue && EqualsInCapitals(value, "FALSE");
        // Example "yes": with trueOnly the field ends false, otherwise true; the NotBoolean note
        // below carries that outcome as 1 or 0.
        field = trueOnly ? isTrue : !isFalse;
        if (listener) {
            if (!isTrue && !isFalse) Tell(Note::NotBoolean, value, field ? 1 : 0);
            Tell(Note::Set, field ? "TRUE" : "FALSE", 0, 0, &field);
        }
    }

    // A 16-bit number; shown is what a note quotes (the value, or the whole
    // piece of a nuke_action); without given the number is missing.
    void StoreNumber(std::uint16_t& field, std::string_view value, std::string_view shown, bool given = true)
    {
        // The stored number comes from TextToIntView, while ReadNumberView is used only to decide
        // which note to tell.
        field = given ? TextToIntView(value) : 0;
        if (listener) {
            std::int32_t v = 0;
            if (!given || !ReadNumberView(value, v)) {
                // A missing number (given false, the field then 0) or text that is not a number is
                // told as NotNumber, quoting shown.
                Tell(Note::NotNumber, shown);
            } else if (v < 0 || v > 0xFFFF) {
                // Out of the 16-bit range: the note carries the field as it ended up after the
                // store.
                Tell(Note::NumberWraps, shown, field);
            }
            TellSetNumber(field, &field);
        }
    }

    void TellSetNumber(std::int32_t value, const void* field) const
    {
        // Numbers are told as decimal text too, so a listener gets every value in the same form.
        const String255 text = IntToText(value);
        Tell(Note::Set, text.View(), value, 0, field);
    }

    void ApplyLogLevel(std::string_view value)
    {
        ForEachPiece(value, [this](std::string_view piece) {
            bool matched = false;
            // No flag keyword is longer than ten bytes, which is also the size of buf; longer
            // pieces go straight to the check below.
            if (piece.size() <= 10) {
                char buf[10];
                const std::string_view word = LowerAscii(piece, buf);
                for (const LogFlagName& f : LogFlagNames) {
                    if (Same(f.Keyword, word)) {
                        // Matching pieces only ever call Include here, so several loglevel lines
                        // add their flags together.
                        Settings.loglevel.Include(f.Flag);
                        matched = true;
                    }
                }
            }
            // Blank pieces are passed over silently; only non-blank pieces that matched no keyword
            // are told.
            if (!matched && listener && !TrimSpaces(piece).empty()) Tell(Note::PieceIgnored, piece);
        });
    }

    void ApplyNukeAction(NukeMethod& m, std::string_view value)
    {
        ForEachPiece(value, [&m, this](std::string_view rawPiece) {
            char buf[LineReader::MaxLine];
            // Pieces are compared lower-cased, so a moveto or external name is stored in lower
            // case as well.
            const std::string_view piece = LowerAscii(rawPiece, buf);
            const std::string_view first = FirstWord(piece);
            const bool twoWords = WordCountView(piece) == 2;
            // Example "moveto c:\junk, erase": moveto is stored, and then the erase piece is
            // refused because a moveto is present and is told as EraseDropped below.
            if (Same(piece, "erase") && m.moveto.Empty()) {
                SetFlag(m.erase, true);
            } else if (Same(first, "moveto") && twoWords) {
                m.moveto = SecondWord(piece);
                if (listener) Tell(Note::Set, m.moveto.View(), 0, 0, &m.moveto);
                if (m.erase) SetFlag(m.erase, false);  // moveto overrides erase
            } else if ((Same(first, "external") || Same(first, "extern")) && twoWords) {
                m.external = SecondWord(piece);
                if (listener) Tell(Note::Set, m.external.View(), 0, 0, &m.external);
            } else if (Same(piece, "dizit")) {
                SetFlag(m.dizit, true);
            } else if (Same(piece, "notify_user")) {
                SetFlag(m.notify_user, true);
            } else if (Same(piece, "notify_sysop")) {
                SetFlag(m.notify_sysop, true);
            } else if (Same(first, "remove_credits")) {
                // Without a second word the field is set to 0 and told as not a number.
                StoreNumber(m.remove_credits, SecondWord(piece), rawPiece, twoWords);
            } else if (Same(first, "give_credits")) {
                StoreNumber(m.give_credits, SecondWord(piece), rawPiece, twoWords);
            } else if (listener && !TrimSpaces(piece).empty()) {
                Tell(Same(piece, "erase") ? Note::EraseDropped : Note::PieceIgnored, rawPiece);
            }
        });
    }

    FileType* TypeFor(std::string_view key)
    {
        const std::uint8_t n = FindFileType(key);
        // FindFileType numbers entries from 1 with 0 for none, so the list is indexed from 1.
        return n == 0 ? nullptr : &Settings.FileTypes[n];
    }

    void ApplyFileTypeKey(std::string_view key, std::size_t firstDot, std::string_view value)
    {
        const unsigned suffixes = SuffixesIn(key, firstDot);
        if (suffixes == 0) {
            if (listener) Tell(Note::UnknownKey);
            return;
        }
        const bool define = (suffixes & SufDefine) != 0;
        // Define runs first so that TypeFor can find an entry this same line has just made.
        if (define) Define(key, firstDot, value);
        FileType* found = TypeFor(key);
        if (!found) {
            // A .define line that made nothing has already told ListFull, so NoFileType is told
            // only for other lines.
            if (listener && !define) Tell(Note::NoFileType);
            return;
        }
        FileType& t = *found;
        const auto has = [suffixes](Suffix s) { return (suffixes & s) != 0; };
        // On a .define line the value is recognition data, so it is not stored as the name.
        if (!define && has(SufName)) Store(t.name, value);
        if (has(SufPreDesc)) Store(t.predesc, value);
        if (has(SufDesc)) {
            // The value is "offset,length": "12,40" stores the text "12" as desc_offset and 40 as
            // desc_length; with no comma nothing is stored.
            const auto comma = value.find(',');
            if (comma != std::string_view::npos) {
                Store(t.desc_offset, value.substr(0, comma));
                const std::string_view length = value.substr(comma + 1);
                t.desc_length = TextToLongView(length);
                if (listener) {
                    std::int32_t v = 0;
                    if (!ReadNumberView(length, v)) Tell(Note::NotNumber, length);
                    TellSetNumber(t.desc_length, &t.desc_length);
                }
            } else if (listener) {
                Tell(Note::NoComma, value);
            }
        }
        if (has(SufExpandOs2)) Store(t.expand_os2, value);
        if (has(SufExpandDos)) Store(t.expand_dos, value);
        if (has(SufArchiveOs2)) Store(t.archive_os2, value);
        if (has(SufArchiveDos)) Store(t.archive_dos, value);
        if (has(SufEditOs2)) Store(t.edit_os2, value);
        if (has(SufEditDos)) Store(t.edit_dos, value);
        if (has(SufViewOs2)) Store(t.view_os2, value);
        if (has(SufViewDos)) Store(t.view_dos, value);
        if (has(SufCommentOs2)) Store(t.comment_os2, value);
        if (has(SufCommentDos)) Store(t.comment_dos, value);
    }

    // A ".define" line: a new entry, or with namedEntries the one already
    // there under that extension.
    void Define(std::string_view key, std::size_t firstDot, std::string_view value)
    {
        // With namedEntries an entry with the same extension is reused instead of a twin being
        // added.
        FileType* t = namedEntries ? TypeFor(key) : nullptr;
        const bool existing = t != nullptr;
        if (!t) {
            t = Settings.FileTypes.Add();
            if (!t) {  // the list is full: the line is skipped
                if (listener) Tell(Note::ListFull, {}, 0, FileTypeList::Capacity);
                return;
            }
            Store(t->extension, key.substr(0, firstDot));
            // A key such as ".DEFINE" gives an entry with an empty extension, which is told.
            if (listener && t->extension.Empty()) Tell(Note::EmptyEntry);
        }
        // Example "0,PK" stores offset "0" and bytes "PK"; a non-empty value without a comma
        // stores nothing.
        const auto comma = value.find(',');
        if (comma != std::string_view::npos) {
            Store(t->recognition_offset, value.substr(0, comma));
            Store(t->recognition_bytes, value.substr(comma + 1));
        } else if (!value.empty()) {
            if (listener) Tell(Note::NoComma, value);
        } else if (existing) {
            // An empty value clears both on an entry already there; a new entry needs nothing
            // stored.
            Store(t->recognition_offset, {});
            Store(t->recognition_bytes, {});
        }
    }

    NukeMethod* CurrentMethod()
    {
        // With namedEntries the method is the one the last nuke_name chose, not the last in the
        // list.
        if (namedEntries) return namedMethod == 0 ? nullptr : &Settings.NukeMethods[namedMethod];
        if (methodRefused || Settings.NukeMethods.Empty()) return nullptr;
        return &Settings.NukeMethods.Last();
    }

    // The method of a per-method line; notes a line that has none.
    NukeMethod* MethodForLine()
    {
        NukeMethod* m = CurrentMethod();
        // MethodDropped follows a nuke_name refused for a full list; NoNukeMethod means no method
        // was ever named.
        if (!m && listener) Tell(methodRefused ? Note::MethodDropped : Note::NoNukeMethod);
        return m;
    }

    // A dirfile path as stored: cut to its capacity, lower-cased.
    static ShortString<50> StoredPath(std::string_view value)
    {
        char buf[ShortString<50>::Capacity];
        // Example: a 60-byte path keeps its first 50 bytes, which are then lowered.
        const std::size_t n = std::min(value.size(), sizeof buf);
        for (std::size_t i = 0; i < n; ++i)
            buf[i] = static_cast<char>(LowerChar(static_cast<std::uint8_t>(value[i])));
        return std::string_view(buf, n);
    }

    void AddDirFile(std::string_view value)
    {
        DirFileList& list = Settings.DirFiles;
        if (namedEntries) {
            // Compared in stored form, so a line that differs only in case or past the capacity
            // finds the same entry.
            const ShortString<50> wanted = StoredPath(value);
            for (const DirFile& d : list)
                if (Same(d.path.View(), wanted.View())) return;  // already there
        }
        DirFile* d = list.Add();
        if (!d) {
            if (listener) Tell(Note::ListFull, {}, 0, DirFileList::Capacity);
            return;
        }
        d->path = StoredPath(value);
        if (listener) {
            constexpr std::size_t cap = decltype(d->path)::Capacity;
            if (value.size() > cap) Tell(Note::ValueCut, d->path.View(), 0, cap, &d->path);
            Tell(Note::Set, d->path.View(), 0, 0, &d->path);
            if (d->path.Empty()) Tell(Note::EmptyEntry);
        }
    }

    void NameMethod(std::string_view value)
    {
        NukeMethodList& list = Settings.NukeMethods;
        if (namedEntries) {
            // The name is compared exactly, case included; a match only selects the method, adding
            // nothing.
            for (std::size_t n = 1; n <= list.Count(); ++n) {
                if (Same(list[n].name.View(), value)) {
                    namedMethod = n;
                    return;
                }
            }
        }
        if (NukeMethod* m = list.Add()) {
            Store(m->name, value);
            // An accepted name ends an earlier refusal and becomes the method the per-method lines
            // go to.
            methodRefused = false;
            namedMethod = list.Count();
            if (listener && m->name.Empty()) Tell(Note::EmptyEntry);
        } else {
            // Refused: the per-method lines that follow find no method until another name is
            // accepted.
            methodRefused = true;
            namedMethod = 0;
            if (listener) Tell(Note::ListFull, {}, 0, NukeMethodList::Capacity);
        }
    }

    void ApplyGlobalKey(Key id, std::string_view value)
    {
        SettingsRecord& s = Settings;
        switch (id) {
        case Key::TempDir: Store(s.tempdir, value); break;
        case Key::BuedDir: Store(s.bueddir, value); break;
        case Key::LogFile: Store(s.logfile, value); break;
        case Key::UserFile: Store(s.userfile, value); break;
        case Key::RecycleBin: Store(s.recycle_bin, value); break;
        case Key::NukeMsgFile: Store(s.nuke_msg_file, value); break;
        case Key::ColorFile: Store(s.colorfile, value); break;
        case Key::CommentFile: Store(s.commentfile, value); break;
        case Key::RedirectExt: Store(s.redirect_ext, value); break;
        case Key::DirFileKey: AddDirFile(value); break;
        case Key::BbbsRegNum: StoreNumber(s.bbbsregnum, value, value); break;
        // use4dos switches on only for TRUE; every other toggle is on unless the value is FALSE.
        case Key::Use4Dos: StoreToggle(s.use4dos, value, true); break;
        case Key::Bbbs333: StoreToggle(s.bbbs333, value, false); break;
        case Key::Bbbs333_10: StoreToggle(s.bbbs333_10, value, false); break;
        case Key::Mode50: StoreToggle(s.mode50, value, false); break;
        case Key::StripCrlfDiz: StoreToggle(s.strip_crlf_diz, value, false); break;
        case Key::StripHiDiz: StoreToggle(s.strip_hi_diz, value, false); break;
        case Key::StripMultiSpace: StoreToggle(s.strip_multi_space, value, false); break;
        case Key::ShowExtOutput: StoreToggle(s.show_ext_output, value, false); break;
        case Key::UseAreaDescription: StoreToggle(s.use_area_description, value, false); break;
        case Key::LogLevelKey: ApplyLogLevel(value); break;
        case Key::NukeName: NameMethod(value); break;
        // Per-method keys go through MethodForLine, which tells a line that has no method to go
        // to.
        case Key::NukeNotifyUserFile:
            if (NukeMethod* m = MethodForLine()) Store(m->notify_user_file, value);
            break;
        case Key::NukeNotifySysopFile:
            if (NukeMethod* m = MethodForLine()) Store(m->notify_sysop_file, value);
            break;
        case Key::NukeAddToDescription:
            if (NukeMethod* m = MethodForLine()) Store(m->add_to_description, value);
            break;
        case Key::NukeLookFor:
            if (NukeMethod* m = MethodForLine()) Store(m->lookfor, value);
            break;
        case Key::NukeAction:
            if (NukeMethod* m = MethodForLine()) ApplyNukeAction(*m, value);
            break;
        }
    }

    // Before ApplyLine: the next line's number, and what was cut of it.
    void NextLine(std::size_t number, std::size_t cutBytes, std::string_view cutStart)
    {
        lineNo = number;
        // Cleared before the cut note, so that note never carries the previous line's key.
        rawKey = {};
        if (listener && cutBytes > 0) Tell(Note::LineCut, cutStart, 0, cutBytes);
    }

    void ApplyLine(std::string_view line)
    {
        // The key is the first word of the text before the first "=": most
        // lines have the "=" right after it, so look for it together with
        // the end of the word, and search on only when the word ends in a
        // space.
        const char* p = line.data();
        const char* const end = p + line.size();
        while (p != end && *p == ' ') ++p;
        const char* const wordEnd = FindSpaceOrEquals(p, end);
        const char* eq = wordEnd;
        // The further search runs only when the word ended in a space rather than at "=".
        if (eq != end && *eq != '=')
            eq = static_cast<const char*>(std::memchr(eq, '=', static_cast<std::size_t>(end - eq)));
        // A line starting with "=" has an empty key; a blank line is not told at all.
        if (eq == nullptr || eq == end || wordEnd == p) {  // no "=", or an empty key
            if (listener && p != end) Tell(Note::NotASetting, line);
            return;
        }
        if (listener) rawKey = std::string_view(p, static_cast<std::size_t>(wordEnd - p));
        char keyBuf[LineReader::MaxLine];
        std::size_t keyLen = 0;
        std::size_t dot = std::string_view::npos;
        for (; p != wordEnd; ++p) {
            const char c = *p;
            // The position in the key of its first dot, which splits the extension from the
            // suffixes.
            if (c == '.' && dot == std::string_view::npos) dot = keyLen;
            keyBuf[keyLen++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
        }
        const std::string_view key(keyBuf, keyLen);
        const std::string_view value =
            TrimSpaces(std::string_view(eq + 1, static_cast<std::size_t>(end - eq - 1)));
        // No global key has a dot, and every file-type key has one.
        if (dot != std::string_view::npos) {
            ApplyFileTypeKey(key, dot, value);
        } else {
            Key id;
            if (FindGlobalKey(key, id)) {
                ApplyGlobalKey(id, value);
            } else if (listener) {
                Tell(Note::UnknownKey);
            }
        }
    }
};

// Runs after each reading, so the Set notes of recycle_bin carry the text without the backslash
// added here; "C:\BIN" becomes "C:\BIN\".
void FinishLoad()
{
    String255& bin = Settings.recycle_bin;
    if (!bin.Empty() && bin.Last() != '\\') bin.Append('\\');
}

const ReadListener* Given(const ReadListener* listener)
{
    // A listener that is null or empty counts as none, so the Loader needs to test only the
    // pointer.
    return listener && *listener ? listener : nullptr;
}

void ReadAll(LineReader& reader, const ReadListener* listener)
{
    Loader loader;
    loader.listener = Given(listener);
    std::string_view line;
    while (reader.ReadLine(line)) {
        // NextLine must come before ApplyLine so notes carry this line's number and no stale key.
        loader.NextLine(reader.LineNumber(), reader.CutBytes(), reader.CutStart());
        loader.ApplyLine(line);
    }
    // Text after Ctrl-Z is told once, with the last line number and no key.
    if (loader.listener && reader.TextAfterCtrlZ()) {
        loader.rawKey = {};
        loader.lineNo = reader.LineNumber();
        loader.Tell(Note::TextAfterEnd);
    }
    ConfigLinesRead = loader.lineNo;
}

}  // namespace

std::uint8_t FindFileType(std::string_view key)
{
    // The extension is the text before the first dot, or the whole key; keys arrive upper-cased,
    // so the extensions Define stores are in capitals too, and the first match wins.
    const std::string_view ext = key.substr(0, key.find('.'));
    const FileTypeList& types = Settings.FileTypes;
    for (std::size_t n = 1; n <= types.Count(); ++n)
        if (Same(types[n].extension.View(), ext)) return static_cast<std::uint8_t>(n);
    return 0;
}

void ApplyConfigText(std::string_view bytes, const ReadListener* listener)
{
    LineReader reader(bytes);
    ReadAll(reader, listener);
    FinishLoad();
}

void ApplyConfigLines(const std::vector<std::string>& lines, std::size_t firstLine, const ReadListener* listener)
{
    Loader loader;
    loader.listener = Given(listener);
    // Lines of this kind name entries already there instead of adding twins.
    loader.namedEntries = true;
    // One less than the first number, as NextLine adds one before each line.
    loader.lineNo = firstLine - 1;
    for (const std::string& whole : lines) {
        const std::string_view line = whole;
        // Example: a line of MaxLine + 7 bytes has 7 cut, and the note quotes up to CutShown bytes
        // from where the cut begins.
        const std::size_t cut = line.size() > LineReader::MaxLine ? line.size() - LineReader::MaxLine : 0;
        loader.NextLine(loader.lineNo + 1, cut,
                        cut > 0 ? line.substr(LineReader::MaxLine, LineReader::CutShown) : std::string_view());
        loader.ApplyLine(line.substr(0, LineReader::MaxLine));
    }
    FinishLoad();
}

bool LoadConfig(const ReadListener* listener)
{
    // Reset before the open, so a failed open leaves no values from an earlier call.
    ConfigOpenError = 0;
    ConfigLinesRead = 0;
    DosFile file;
    const int err = file.OpenRead(HostPath(ConfigFileName));
    if (err != 0) {
        // A missing file means the presets; any other failure is remembered
        // so that the save does not replace a file it could not read.
        if (err != ENOENT && err != ENOTDIR) ConfigOpenError = err;
        return false;
    }
    {
        // A rewrite in place (a hard-linked kor.cfg) is never read half done.
        const ContentLock shared(file.Fd(), ContentLock::Mode::Read);
        LineReader reader(file);
        ReadAll(reader, listener);
    }
    file.Close();
    // Reached only when the file was read; a failed open returns without FinishLoad.
    FinishLoad();
    return true;
}
