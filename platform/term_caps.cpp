/*
 * Reads a terminal's terminfo entry through the curses low-level interface and copies the strings,
 * flags and numbers the renderer needs into a TermCaps, with padding stripped. It then deletes the
 * loaded entry and restores whatever terminal was current before. Parameterised capabilities (cup,
 * ech, rep) are kept as formats and expanded with tiparm when MoveTo, EraseChars or RepeatLast is
 * called.
 */
#include "platform/term_caps.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string_view>

#include "platform/term_colors.h"

#undef lines
#undef columns

namespace {

std::string Str(const char* capname)
{
    const char* s = tigetstr(capname);
    // tigetstr gives (char*)-1 for a name that is not a string capability and null for one the
    // entry lacks; both become "".
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return StripPadding(s);
}

// tigetflag gives -1 for a name that is not a flag and 0 when the flag is absent; only a positive
// value counts.
bool Flag(const char* capname) { return tigetflag(capname) > 0; }

std::string Param(const std::string& fmt, long a, long b = 0)
{
    if (fmt.empty()) return {};
    const char* out = tiparm(fmt.c_str(), a, b);
    return out ? StripPadding(out) : std::string{};
}

}  // namespace

std::string StripPadding(const char* s)
{
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        // Padding written as $<...> is skipped up to its '>'; a "$<" without a closing '>' is kept
        // as text.
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

void DecideBracketedPaste(TermCaps& caps, const std::string& be, const std::string& bd)
{
    static constexpr std::string_view On = "\x1b[?2004h", Off = "\x1b[?2004l";
    if (!be.empty()) {
        caps.paste_on = be;
        caps.paste_off = bd.empty() ? std::string(Off) : bd;
    } else if (ModernTerminalFamily(caps.name) || SameWord(TerminalFamily(caps.name), "st")) {
        caps.paste_on = On;
        caps.paste_off = Off;
    } else {
        caps.paste_on.clear();
        caps.paste_off.clear();
    }
}

std::string TermCaps::MoveTo(int row, int column) const { return Param(cup_format, row, column); }

std::string TermCaps::EraseChars(int n) const { return Param(ech_format, n); }

std::string TermCaps::RepeatLast(int n) const
{
    // The character is given as a plain letter and cut off again, so that
    // the rest serves after any character, a multi-byte one included.
    const std::string whole = Param(rep_format, 'x', n + 1);
    // The expansion must begin with the 'x' and hold no other; a format that repeats the letter
    // itself, or puts it elsewhere, gives "".
    if (whole.size() < 2 || whole[0] != 'x' || whole.find('x', 1) != std::string::npos) return {};
    return whole.substr(1);
}

bool LoadTermCaps(const std::string& term, bool utf8, TermCaps& caps, int fd)
{
    int err = 0;
    TERMINAL* previous = cur_term;
    // cur_term is put back on failure, so an earlier terminal setup is kept.
    if (setupterm(term.empty() ? nullptr : term.c_str(), fd, &err) != OK) {
        cur_term = previous;
        return false;
    }
    caps = TermCaps{};
    caps.name = term.empty() ? std::string(termname()) : term;
    caps.utf8 = utf8;
    caps.colors = tigetnum("colors");
    if (caps.colors < 0) caps.colors = 0;
    // 2^24 colours or the RGB flag marks a direct-colour entry.
    caps.direct = caps.colors >= 0x1000000 || Flag("RGB");
    caps.bce = Flag("bce");
    caps.am = Flag("am");
    caps.xenl = Flag("xenl");
    caps.smcup = Str("smcup");
    caps.rmcup = Str("rmcup");
    caps.smkx = Str("smkx");
    caps.rmkx = Str("rmkx");
    caps.civis = Str("civis");
    caps.cnorm = Str("cnorm");
    caps.clear = Str("clear");
    caps.sgr0 = Str("sgr0");
    caps.bold = Str("bold");
    caps.rev = Str("rev");
    caps.smul = Str("smul");
    caps.smacs = Str("smacs");
    caps.rmacs = Str("rmacs");
    caps.enacs = Str("enacs");
    caps.mouse_key = !Str("kmous").empty();
    DecideBracketedPaste(caps, Str("BE"), Str("BD"));
    const std::string acsc = Str("acsc");
    // acsc is a list of pairs, a VT100 letter and then the terminal's byte for it; letters at 128
    // and above, and an odd last character, are dropped.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        const auto from = static_cast<unsigned char>(acsc[i]);
        if (from < 128) caps.acs_map[from] = acsc[i + 1];
    }
    caps.cup_format = Str("cup");
    caps.ech_format = Str("ech");
    caps.rep_format = Str("rep");
    const std::string setaf = Str("setaf");
    const std::string setab = Str("setab");
    // Without both setaf and setab the colour count becomes 0. set_fg gets up to 16 strings,
    // limited by the colour count; set_bg always gets 8.
    if (caps.colors >= 8 && !setaf.empty() && !setab.empty()) {
        for (int c = 0; c < 16 && c < caps.colors; ++c) caps.set_fg[static_cast<std::size_t>(c)] = Param(setaf, c);
        for (int c = 0; c < 8; ++c) caps.set_bg[static_cast<std::size_t>(c)] = Param(setab, c);
    } else {
        caps.colors = 0;
    }
    // Every value has already been copied out, so the entry is deleted and cur_term restored,
    // leaving curses as it was before the call.
    del_curterm(cur_term);
    cur_term = previous;
    return true;
}
