// The migration says what it is doing while it does it: each of its messages
// reaches the terminal, not only the screen it ends on. Everything the
// program writes is recorded from its first byte (tmux pipe-pane) and
// replayed into a small terminal, whose screen is looked at between the
// pieces of the stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tmux.h"
#include "tests/vt_replay.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += Trimmed(l) + "\n";
    return all;
}

// The main menu's bar is on the row, at the entry whose label begins so:
// the entry's blank before the label is in another colour than the frame,
// whatever colours the terminal is given.
bool BarAt(const TmuxSession& t, int row, const std::string& label)
{
    return t.WaitUntil([&] {
        const std::string line = t.Line(row, true);
        const std::size_t frame = line.find("│ \x1b[");
        if (frame == std::string::npos) return false;
        const std::size_t end = line.find('m', frame);
        return end != std::string::npos && line.compare(end + 1, label.size() + 1, " " + label) == 0;
    });
}

bool OnScreen(const VtReplay& v, const std::string& text)
{
    for (const std::string& row : v.Screen())
        if (row.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(WholeProgramMessages, TheMigrationsMessagesReachTheTerminalWhileItRuns)
{
    ScratchDir dir;
    std::filesystem::copy(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "bbbs", dir.Path() / "bbbs",
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path record = dir.Path() / "pane-output";
    // The pane starts the program only once the recording is running. The
    // terminal type is tmux's own: the replay is checked against tmux's screen.
    TmuxSession t(dir.Path(), "sh -c " + ShellQuote("until [ -e go ]; do sleep 0.02; done; exec " + Binary),
                  "tmux-256color");
    ASSERT_EQ(t.Tmux("pipe-pane -o -t main " + ShellQuote("cat >> " + ShellQuote(record.string()))), "");
    WriteFile(dir.Path() / "go", "");

    ASSERT_TRUE(t.WaitFor("Main Menu"));
    for (int i = 0; i < 6; ++i) t.Keys("Down");
    ASSERT_TRUE(BarAt(t, 12, "Migrate BBBS Cfg"));
    Key(t, "Enter", "BBBS-Path");
    t.Text("bbbs");
    ASSERT_TRUE(t.WaitFor("bbbs" + std::string(46, '.')));
    Key(t, "Enter", "Migrate Status");

    // The recording is whole once its replay ends on what tmux shows.
    std::string bytes;
    std::vector<std::string> replayed;
    std::vector<std::string> unknown;
    const bool whole = t.WaitUntil([&] {
        bytes = ReadFile(record);
        VtReplay v;
        v.Feed(bytes);
        replayed = v.Screen();
        unknown = v.Unknown();
        return Joined(replayed) == Joined(t.Screen());
    });
    std::string unknown_list;
    for (const std::string& u : unknown) unknown_list += " [" + u + "]";
    ASSERT_TRUE(whole) << "the replay of " << bytes.size() << " bytes ends on\n"
                       << Joined(replayed) << "where tmux shows\n"
                       << Joined(t.Screen()) << "sequences passed over:" << unknown_list;

    // Each screen between two pieces of the stream (a text and the sequence
    // after it).
    const std::string messages[] = {"Getting archivers...", "Searching for dirfiles...", "Setting up variables..."};
    constexpr std::size_t Never = std::string::npos;
    std::size_t shown[3] = {Never, Never, Never};
    std::size_t path_box = Never, status_box = Never;
    VtReplay v;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        v.Put(static_cast<unsigned char>(bytes[i]));
        const bool piece_ends = i + 1 == bytes.size() || static_cast<unsigned char>(bytes[i + 1]) < 0x20;
        if (!v.AtRest() || !piece_ends) continue;
        if (path_box == Never && OnScreen(v, "BBBS-Path")) path_box = i + 1;
        if (status_box == Never && OnScreen(v, "Migrate Status")) status_box = i + 1;
        for (std::size_t m = 0; m < 3; ++m)
            if (shown[m] == Never && v.Row(15).find(messages[m]) != std::string::npos &&
                v.Row(14).find("InfoBox") != std::string::npos)
                shown[m] = i + 1;
    }

    // The replay sees the screens that wait for a key.
    ASSERT_NE(path_box, Never) << "the BBBS-Path box never in the replay" << unknown_list;
    ASSERT_NE(status_box, Never) << "the Migrate Status box never in the replay" << unknown_list;
    // And the messages, in their box, one after the other, between the two.
    std::size_t before = path_box;
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_TRUE(shown[m] != Never) << "\"" << messages[m]
                                       << "\" never on the terminal's screen in its box (row 15), in " << bytes.size()
                                       << " bytes written";
        if (shown[m] == Never) continue;
        EXPECT_LT(before, shown[m]) << messages[m];
        EXPECT_LT(shown[m], status_box) << messages[m];
        before = shown[m];
    }
}
