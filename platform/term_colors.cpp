/*
 * Turns the terminfo entry, the terminal type and three environment variables into one colour
 * depth, and maps the sixteen VGA colours onto the 256-colour table for the depth that uses it.
 * ChooseColors settles the user's choice first; DecideColorDepth then narrows it by what the entry
 * and the terminal's family allow. PcTable256 computes its sixteen entries once, on first use, by
 * a nearest-colour search.
 */
#include "platform/term_colors.h"

#include <cstdlib>

bool SameWord(std::string_view a, std::string_view lower)
{
    // Only a's letters are folded, so lower must already be lower case to match.
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

std::string_view TerminalFamily(std::string_view term)
{
    // With no separator find_first_of gives npos and the whole type is kept: "mlterm3" stays
    // "mlterm3".
    return term.substr(0, term.find_first_of("-.+"));
}

namespace {

std::string_view Env(const char* name)
{
    const char* v = std::getenv(name);
    // Unset becomes an empty view, which the choice treats like an empty value.
    return v ? std::string_view(v) : std::string_view{};
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

ColorEnv ColorEnvFromProcess()
{
    ColorEnv env;
    env.colorterm = Env("COLORTERM");
    env.no_color = Env("NO_COLOR");
    env.zazize_colors = Env("ZAZIZE_COLORS");
    return env;
}

ColorChoice ChooseColors(const ColorEnv& env)
{
    if (SameWord(env.zazize_colors, "pc")) return ColorChoice::Pc;
    if (SameWord(env.zazize_colors, "terminal")) return ColorChoice::Terminal;
    if (SameWord(env.zazize_colors, "mono")) return ColorChoice::Mono;
    // NO_COLOR's value is not read, only whether it is empty.
    if (!env.no_color.empty()) return ColorChoice::Mono;
    return ColorChoice::Pc;
}

bool ModernTerminalFamily(std::string_view term)
{
    // The family is the type's first word, without a version number:
    // "xterm-256color", "screen.xterm", "tmux-direct", "putty-256color",
    // "konsole-16color" and "mlterm3" all count.
    std::string_view family = TerminalFamily(term);
    while (!family.empty() && family.back() >= '0' && family.back() <= '9') family.remove_suffix(1);
    for (std::string_view known : {"xterm", "screen", "tmux", "rxvt", "putty", "vte", "gnome", "konsole", "alacritty",
                                   "kitty", "foot", "mintty", "mlterm"})
        if (SameWord(family, known)) return true;
    return false;
}

ColorDepth DecideColorDepth(const TermCaps& caps, const ColorEnv& env)
{
    const ColorChoice choice = ChooseColors(env);
    // Fewer than 8 colours means monochrome whatever the choice.
    if (choice == ColorChoice::Mono || caps.colors < 8) return ColorDepth::Mono;
    const bool modern = ModernTerminalFamily(caps.name);
    if (choice == ColorChoice::Pc) {
        if (caps.direct || SameWord(env.colorterm, "truecolor") || SameWord(env.colorterm, "24bit"))
            return ColorDepth::Direct;
        // For example "rxvt-88color": 88 is not 256 or more, and a modern family is skipped at 88,
        // so it falls through to Sixteen.
        if (caps.colors >= 256 || (modern && caps.colors != 88)) return ColorDepth::Table256;
    }
    // A direct-colour entry's setaf 8-15 are RGB values (8 is nearly black):
    // its palette slots are reached through SGR 30-37 and 90-97 instead.
    if (caps.direct) return ColorDepth::EightBright;
    if (caps.colors >= 16) return ColorDepth::Sixteen;
    return modern ? ColorDepth::EightBright : ColorDepth::Eight;
}

std::uint32_t Table256Rgb(int index)
{
    if (index >= 232) {
        // The grey ramp steps by 10: 232 gives 8, 255 gives 238, the same in all three channels.
        const auto v = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    static constexpr std::uint32_t Level[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    // i is three base-6 digits, red, green, blue: index 196 gives i 180, so levels 5, 0, 0, which
    // is 0xFF0000.
    return Level[i / 36] << 16 | Level[i / 6 % 6] << 8 | Level[i % 6];
}

int NearestTable256(std::uint32_t rgb)
{
    int best = 16;
    // -1 marks no candidate yet; the strict < keeps the lowest index on ties.
    long best_distance = -1;
    for (int index = 16; index < 256; ++index) {
        const std::uint32_t entry = Table256Rgb(index);
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            // Squared distance per channel; the most it can sum to is 3 * 255 * 255, which a long
            // holds.
            const long d = Channel(rgb, shift) - Channel(entry, shift);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return best;
}

const std::array<std::uint8_t, 16>& PcTable256()
{
    // A function-local static, built once on the first call.
    static const std::array<std::uint8_t, 16> table = [] {
        std::array<std::uint8_t, 16> t{};
        // Results lie in 16 to 255, so they fit the byte.
        for (std::size_t c = 0; c < t.size(); ++c) t[c] = static_cast<std::uint8_t>(NearestTable256(VgaPalette[c]));
        return t;
    }();
    return table;
}
