#include "config/config_reader.h"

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
#include "screen/file_names.h"

int ConfigOpenError = 0;

namespace {

// Equality of short texts without a library call per comparison.
inline bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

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
    return (k.size() + byte(0) * 6 + byte(k.size() - 1) + byte(k.size() - 2) * 42) & 63;
}

constexpr std::array<KeyName, 64> MakeKeyTable()
{
    std::array<KeyName, 64> table{};
    for (const KeyName& k : GlobalKeys) {
        KeyName& slot = table[KeyHash(k.Name)];
        if (!slot.Name.empty()) throw "two global keys share a slot";
        slot = k;
    }
    return table;
}

constexpr std::array<KeyName, 64> KeyTable = MakeKeyTable();

bool FindGlobalKey(std::string_view key, Key& id)
{
    if (key.size() < 2) return false;
    const KeyName& slot = KeyTable[KeyHash(key)];
    if (!Same(slot.Name, key)) return false;
    id = slot.Id;
    return true;
}

// Whether the value, compared in capitals, equals an upper-case word.
bool EqualsInCapitals(std::string_view value, std::string_view upperWord)
{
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
    const std::size_t after = static_cast<std::size_t>(first.data() - piece.data()) + first.size();
    return FirstWord(piece.substr(after));
}

void ApplyLogLevel(std::string_view value)
{
    ForEachPiece(value, [](std::string_view piece) {
        if (piece.size() > 10) return;
        char buf[10];
        const std::string_view word = LowerAscii(piece, buf);
        for (const LogFlagName& f : LogFlagNames)
            if (Same(f.Keyword, word)) Settings.loglevel.Include(f.Flag);
    });
}

void ApplyNukeAction(NukeMethod& m, std::string_view value)
{
    ForEachPiece(value, [&m](std::string_view rawPiece) {
        char buf[LineReader::MaxLine];
        const std::string_view piece = LowerAscii(rawPiece, buf);
        const std::string_view first = FirstWord(piece);
        const bool twoWords = WordCountView(piece) == 2;
        if (Same(piece, "erase") && m.moveto.Empty()) {
            m.erase = true;
        } else if (Same(first, "moveto") && twoWords) {
            m.moveto = SecondWord(piece);
            m.erase = false;
        } else if ((Same(first, "external") || Same(first, "extern")) && twoWords) {
            m.external = SecondWord(piece);
        } else if (Same(piece, "dizit")) {
            m.dizit = true;
        } else if (Same(piece, "notify_user")) {
            m.notify_user = true;
        } else if (Same(piece, "notify_sysop")) {
            m.notify_sysop = true;
        } else if (Same(first, "remove_credits")) {
            m.remove_credits = twoWords ? TextToIntView(SecondWord(piece)) : 0;
        } else if (Same(first, "give_credits")) {
            m.give_credits = twoWords ? TextToIntView(SecondWord(piece)) : 0;
        }
    });
}

// The suffixes of file-type keys, each a bit.
enum Suffix : std::uint16_t {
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
    for (std::size_t i = firstDot; i < key.size(); ++i) {
        if (key[i] != '.') continue;
        const std::string_view rest = key.substr(i);
        if (rest.size() < 2) continue;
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
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, equals))));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && *p != ' ' && *p != '=') ++p;
    return p;
}

// The state of one reading: whether the last nuke_name line was refused
// because the list was full (its per-method lines are then dropped too).
struct Loader {
    bool methodRefused = false;

    void ApplyFileTypeKey(std::string_view key, std::size_t firstDot, std::string_view value)
    {
        const unsigned suffixes = SuffixesIn(key, firstDot);
        if (suffixes == 0) return;
        const bool define = (suffixes & SufDefine) != 0;
        if (define) {
            FileType* t = Settings.FileTypes.Add();
            if (!t) return;  // the list is full: the line is skipped
            t->extension = key.substr(0, firstDot);
            const auto comma = value.find(',');
            if (comma != std::string_view::npos) {
                t->recognition_offset = value.substr(0, comma);
                t->recognition_bytes = value.substr(comma + 1);
            }
        }
        const std::uint8_t n = FindFileType(key);
        if (n == 0) return;
        FileType& t = Settings.FileTypes[n];
        const auto has = [suffixes](Suffix s) { return (suffixes & s) != 0; };
        if (!define && has(SufName)) t.name = value;
        if (has(SufPreDesc)) t.predesc = value;
        if (has(SufDesc)) {
            const auto comma = value.find(',');
            if (comma != std::string_view::npos) {
                t.desc_offset = value.substr(0, comma);
                t.desc_length = TextToLongView(value.substr(comma + 1));
            }
        }
        if (has(SufExpandOs2)) t.expand_os2 = value;
        if (has(SufExpandDos)) t.expand_dos = value;
        if (has(SufArchiveOs2)) t.archive_os2 = value;
        if (has(SufArchiveDos)) t.archive_dos = value;
        if (has(SufEditOs2)) t.edit_os2 = value;
        if (has(SufEditDos)) t.edit_dos = value;
        if (has(SufViewOs2)) t.view_os2 = value;
        if (has(SufViewDos)) t.view_dos = value;
        if (has(SufCommentOs2)) t.comment_os2 = value;
        if (has(SufCommentDos)) t.comment_dos = value;
    }

    NukeMethod* CurrentMethod()
    {
        if (methodRefused || Settings.NukeMethods.Empty()) return nullptr;
        return &Settings.NukeMethods.Last();
    }

    void ApplyGlobalKey(Key id, std::string_view value)
    {
        SettingsRecord& s = Settings;
        switch (id) {
        case Key::TempDir: s.tempdir = value; break;
        case Key::BuedDir: s.bueddir = value; break;
        case Key::LogFile: s.logfile = value; break;
        case Key::UserFile: s.userfile = value; break;
        case Key::RecycleBin: s.recycle_bin = value; break;
        case Key::NukeMsgFile: s.nuke_msg_file = value; break;
        case Key::ColorFile: s.colorfile = value; break;
        case Key::CommentFile: s.commentfile = value; break;
        case Key::RedirectExt: s.redirect_ext = value; break;
        case Key::DirFileKey:
            if (DirFile* d = s.DirFiles.Add()) {
                d->path = value;
                for (std::size_t i = 1; i <= d->path.Length(); ++i)
                    d->path.Set(i, static_cast<char>(LowerChar(d->path.At(i))));
            }
            break;
        case Key::BbbsRegNum: s.bbbsregnum = TextToIntView(value); break;
        case Key::Use4Dos: s.use4dos = EqualsInCapitals(value, "TRUE"); break;
        case Key::Bbbs333: s.bbbs333 = !EqualsInCapitals(value, "FALSE"); break;
        case Key::Bbbs333_10: s.bbbs333_10 = !EqualsInCapitals(value, "FALSE"); break;
        case Key::Mode50: s.mode50 = !EqualsInCapitals(value, "FALSE"); break;
        case Key::StripCrlfDiz: s.strip_crlf_diz = !EqualsInCapitals(value, "FALSE"); break;
        case Key::StripHiDiz: s.strip_hi_diz = !EqualsInCapitals(value, "FALSE"); break;
        case Key::StripMultiSpace: s.strip_multi_space = !EqualsInCapitals(value, "FALSE"); break;
        case Key::ShowExtOutput: s.show_ext_output = !EqualsInCapitals(value, "FALSE"); break;
        case Key::UseAreaDescription: s.use_area_description = !EqualsInCapitals(value, "FALSE"); break;
        case Key::LogLevelKey: ApplyLogLevel(value); break;
        case Key::NukeName:
            if (NukeMethod* m = s.NukeMethods.Add()) {
                m->name = value;
                methodRefused = false;
            } else {
                methodRefused = true;
            }
            break;
        case Key::NukeNotifyUserFile:
            if (NukeMethod* m = CurrentMethod()) m->notify_user_file = value;
            break;
        case Key::NukeNotifySysopFile:
            if (NukeMethod* m = CurrentMethod()) m->notify_sysop_file = value;
            break;
        case Key::NukeAddToDescription:
            if (NukeMethod* m = CurrentMethod()) m->add_to_description = value;
            break;
        case Key::NukeLookFor:
            if (NukeMethod* m = CurrentMethod()) m->lookfor = value;
            break;
        case Key::NukeAction:
            if (NukeMethod* m = CurrentMethod()) ApplyNukeAction(*m, value);
            break;
        }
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
        if (eq != end && *eq != '=')
            eq = static_cast<const char*>(std::memchr(eq, '=', static_cast<std::size_t>(end - eq)));
        if (eq == nullptr || eq == end || wordEnd == p) return;  // no "=", or an empty key
        char keyBuf[LineReader::MaxLine];
        std::size_t keyLen = 0;
        std::size_t dot = std::string_view::npos;
        for (; p != wordEnd; ++p) {
            const char c = *p;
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
            if (FindGlobalKey(key, id)) ApplyGlobalKey(id, value);
        }
    }
};

void FinishLoad()
{
    String255& bin = Settings.recycle_bin;
    if (!bin.Empty() && bin.Last() != '\\') bin.Append('\\');
}

}  // namespace

std::uint8_t FindFileType(std::string_view key)
{
    const std::string_view ext = key.substr(0, key.find('.'));
    const FileTypeList& types = Settings.FileTypes;
    for (std::size_t n = 1; n <= types.Count(); ++n)
        if (Same(types[n].extension.View(), ext)) return static_cast<std::uint8_t>(n);
    return 0;
}

void ApplyConfigText(std::string_view bytes)
{
    LineReader reader(bytes);
    Loader loader;
    std::string_view line;
    while (reader.ReadLine(line)) loader.ApplyLine(line);
    FinishLoad();
}

bool LoadConfig()
{
    ConfigOpenError = 0;
    DosFile file;
    const int err = file.OpenRead(HostPath(ConfigFileName));
    if (err != 0) {
        // A missing file means the presets; any other failure is remembered
        // so that the save does not replace a file it could not read.
        if (err != ENOENT && err != ENOTDIR) ConfigOpenError = err;
        return false;
    }
    {
        LineReader reader(file);
        Loader loader;
        std::string_view line;
        while (reader.ReadLine(line)) loader.ApplyLine(line);
    }
    file.Close();
    FinishLoad();
    return true;
}
