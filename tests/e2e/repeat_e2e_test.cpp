// The same keys on a terminal type that repeats characters for the program
// (xterm-256color has repeat_char) and on one that does not (tmux-256color):
// tmux understands the repeat either way, so the two screens must be the same
// cell for cell, colours included, after every key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

struct Step {
    const char* keys;      // tmux key names
    const char* expect;    // text on the screen once the keys took effect
    bool gone;             // the text is no longer on the screen instead
};

// The cells of a screen captured with its colours, one string each: the
// character, its background and its attributes, and its foreground unless
// the cell is blank (a blank's foreground cannot be seen, and a terminal that
// erases cells gives them the default one).
std::vector<std::string> Cells(const std::vector<std::string>& lines)
{
    // Each line goes on with the colours the one before it ended in.
    std::vector<std::string> cells;
    std::string fg = "39", bg = "49", attrs;
    for (const std::string& line : lines) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t m = line.find('m', i);
                if (m == std::string::npos) break;
                std::vector<std::string> params;
                std::size_t k = i + 2;
                while (k <= m) {
                    const std::size_t next = std::min(line.find(';', k), m);
                    params.push_back(line.substr(k, next - k));
                    k = next + 1;
                }
                for (std::size_t p = 0; p < params.size(); ++p) {
                    const std::string& v = params[p];
                    if (v.empty() || v == "0") {
                        fg = "39", bg = "49", attrs.clear();
                    } else if ((v == "38" || v == "48") && p + 2 < params.size() && params[p + 1] == "5") {
                        (v == "38" ? fg : bg) = "5;" + params[p + 2];
                        p += 2;
                    } else if (v.size() == 2 && (v[0] == '3' || v[0] == '9')) {
                        fg = v;
                    } else if ((v.size() == 2 && v[0] == '4') || (v.size() == 3 && v[0] == '1')) {
                        bg = v;
                    } else {
                        attrs += v + ",";
                    }
                }
                i = m + 1;
                continue;
            }
            std::size_t len = 1;
            const auto c = static_cast<unsigned char>(line[i]);
            if (c >= 0xF0) len = 4;
            else if (c >= 0xE0) len = 3;
            else if (c >= 0xC0) len = 2;
            const std::string glyph = line.substr(i, len);
            cells.push_back(glyph + "|" + bg + "|" + attrs + (glyph == " " ? "" : "|" + fg));
            ++count;
            i += len;
        }
        for (; count < 80; ++count) cells.push_back(" |" + bg + "|" + attrs);
    }
    return cells;
}

std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const auto x = Cells(a), y = Cells(b);
    std::string out;
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string p = i < x.size() ? x[i] : "-", q = i < y.size() ? y[i] : "-";
        if (p != q) out += "row " + std::to_string(i / 80 + 1) + " column " + std::to_string(i % 80 + 1) + ": " + p + " / " + q + "\n";
    }
    return out;
}

}  // namespace

TEST(WholeProgramRepeat, ScreensAreTheSameWithAndWithoutRepeatedCharacters)
{
    ScratchDir dir_rep, dir_plain;
    const std::string cfg = ReadFile(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "demo" / "kor.cfg");
    WriteFile(dir_rep.Path() / "kor.cfg", cfg);
    WriteFile(dir_plain.Path() / "kor.cfg", cfg);
    TmuxSession rep(dir_rep.Path(), Binary, "xterm-256color");
    TmuxSession plain(dir_plain.Path(), Binary, "tmux-256color");

    const Step steps[] = {
        {"", "Main Menu", false},
        {"Enter", "Global Options", false},
        {"Down", "[Optional] Path to BUEd", false},
        {"Escape", "Global Options", true},
        {"Down", "Global toggles", false},
        {"Enter", "Strip CRLF when dizing", false},
        {"Space", "Strip CRLF when dizing", false},
        {"Escape", "Strip CRLF when dizing", true},
        {"Down Down", "Dirfiles", false},
        {"Enter", "DirFiles", false},
        {"Escape", "DirFiles", true},
        {"Down", "Filetypes", false},
        {"Enter", "FileTypes", false},
        {"Escape", "FileTypes", true},
    };
    for (const Step& s : steps) {
        if (*s.keys != '\0') {
            rep.Keys(s.keys);
            plain.Keys(s.keys);
        }
        const auto settled = [&](const TmuxSession& t) {
            const auto screen = t.Screen();
            bool found = false;
            for (const auto& line : screen) found = found || line.find(s.expect) != std::string::npos;
            return found != s.gone;
        };
        ASSERT_TRUE(rep.WaitUntil([&] { return settled(rep); })) << "after " << s.keys << ": " << s.expect;
        ASSERT_TRUE(plain.WaitUntil([&] { return settled(plain); })) << "after " << s.keys << ": " << s.expect;
        // The last bytes of a screen may still be on their way: wait until the
        // two agree, and show where they differ when they never do.
        const bool same = rep.WaitUntil([&] { return Cells(rep.Screen(true)) == Cells(plain.Screen(true)); });
        EXPECT_TRUE(same) << "after " << s.keys << "\n" << Difference(rep.Screen(true), plain.Screen(true));
        if (!same) return;
    }
    rep.Keys("Escape Up Enter");
    plain.Keys("Escape Up Enter");
    EXPECT_EQ(rep.WaitExit(), 0);
    EXPECT_EQ(plain.WaitExit(), 0);
}
