// Runs the real program in a detached tmux server of its own, types keys
// into it and reads its screen back.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

inline std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class TmuxSession {
public:
    // Starts the command in directory dir, in a window of columns x rows,
    // with TERM set to term.
    TmuxSession(const std::filesystem::path& dir, const std::string& command, const std::string& term = "xterm-256color",
                int columns = 80, int rows = 25, const std::string& locale = "C.UTF-8")
    {
        static int counter = 0;
        socket_ = "zazize-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        conf_ = std::filesystem::temp_directory_path() / (socket_ + ".conf");
        std::ofstream(conf_) << "set -g remain-on-exit on\nset -g status off\nset -g history-limit 100\n";
        status_ = std::filesystem::temp_directory_path() / (socket_ + ".status");
        std::filesystem::remove(status_);
        // The shell records the program's exit status (128 + n after signal n).
        const std::string inner = "env TERM=" + term + " LANG=" + locale + " LC_ALL=" + locale + " " + command +
                                  "; echo $? > " + status_.string();
        Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s main -c " +
             ShellQuote(dir.string()) + " " + ShellQuote(inner));
    }
    ~TmuxSession()
    {
        Tmux("kill-server");
        std::error_code ec;
        std::filesystem::remove(conf_, ec);
        std::filesystem::remove(status_, ec);
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string Tmux(const std::string& args) const
    {
        return RunCommand("LANG=C.UTF-8 tmux -u -L " + socket_ + " -f " + conf_.string() + " " + args + " 2>&1");
    }

    // Key names as tmux knows them: Down, Escape, Enter, F10, or literal text with -l.
    void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
    void Text(const std::string& text) const { Tmux("send-keys -t main -l " + ShellQuote(text)); }
    // Bytes exactly as a terminal would send them.
    void Raw(const std::string& bytes) const
    {
        std::string hex;
        char buf[4];
        for (unsigned char c : bytes) {
            std::snprintf(buf, sizeof buf, "%02x", c);
            hex += std::string(" ") + buf;
        }
        Tmux("send-keys -t main -H" + hex);
    }
    // A tmux format about the pane, such as #{alternate_on}.
    std::string Format(const std::string& format) const
    {
        std::string s = Tmux("display -p -t main " + ShellQuote(format));
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }

    // The screen as text lines; with escapes, with the colour and attribute
    // sequences tmux shows.
    std::vector<std::string> Screen(bool escapes = false) const { return Capture(escapes ? " -e" : ""); }

    // The screen and the lines that scrolled off its top.
    std::vector<std::string> ScreenWithHistory() const { return Capture(" -S -"); }

    std::vector<std::string> Capture(const std::string& options) const
    {
        const std::string text = Tmux("capture-pane -p -N -t main" + options);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t nl = text.find('\n', start);
            lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return lines;
    }
    std::string Line(int row, bool escapes = false) const
    {
        const auto lines = Screen(escapes);
        return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    }

    // Waits until the screen contains the text; false after ten seconds (or
    // as many milliseconds as given).
    bool WaitFor(const std::string& text, int milliseconds = 10000) const
    {
        for (int i = 0; i < milliseconds / 50; ++i) {
            for (const auto& line : Screen())
                if (line.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until a condition on the screen holds; false after ten seconds.
    template <typename F>
    bool WaitUntil(F condition) const
    {
        for (int i = 0; i < 200; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status once the program has ended (ten seconds at most).
    std::optional<int> WaitExit() const
    {
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(status_);
            int status = -1;
            if (in >> status) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    // The program's process: the zazize process among the pane's
    // descendants (the pane runs it through one or two shells).
    int Pid() const
    {
        std::vector<int> todo{std::stoi(Tmux("display -p -t main '#{pane_pid}'"))};
        while (!todo.empty()) {
            const int pid = todo.back();
            todo.pop_back();
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "zazize") return pid;
            const std::string children = RunCommand("pgrep -P " + std::to_string(pid));
            std::size_t at = 0;
            while (at < children.size()) {
                const std::size_t nl = children.find('\n', at);
                const std::string one = children.substr(at, nl - at);
                if (!one.empty()) todo.push_back(std::stoi(one));
                if (nl == std::string::npos) break;
                at = nl + 1;
            }
        }
        return -1;
    }

    void Resize(int columns, int rows) const
    {
        Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

private:
    std::string socket_;
    std::filesystem::path conf_;
    std::filesystem::path status_;
};

// A fresh empty directory, removed again at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zazize-e2e-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// One key, then wait until the screen shows the text: the program reads keys
// the way a person types them, one at a time.
inline void Key(const TmuxSession& t, const std::string& key, const std::string& expect)
{
    t.Keys(key);
    ASSERT_TRUE(t.WaitFor(expect)) << "after " << key << ", waiting for: " << expect;
}

// Types text and waits until the screen shows it.
inline void Type(const TmuxSession& t, const std::string& text)
{
    t.Text(text);
    ASSERT_TRUE(t.WaitFor(text)) << "typing " << text;
}

// Waits until the text is nowhere on the screen; false after ten seconds.
inline bool Gone(const TmuxSession& t, const std::string& text)
{
    return t.WaitUntil([&] {
        for (const auto& l : t.Screen())
            if (l.find(text) != std::string::npos) return false;
        return true;
    });
}

// Whether a captured line holds the main menu's bar (white on green: the
// terminal's green, or the PC's as a table entry or direct colour) at the
// entry whose label begins so.
inline bool ShowsBar(const std::string& line, const std::string& label = "")
{
    for (const char* green : {"\x1b[42m ", "\x1b[48;5;34m ", "\x1b[48;2;0;170;0m "})
        if (line.find(green + label) != std::string::npos) return true;
    return false;
}

// Waits until the main menu's bar is on the row, at the entry whose label
// begins so.
inline bool BarOn(const TmuxSession& t, int row, const std::string& label = "")
{
    return t.WaitUntil([&] { return ShowsBar(t.Line(row, true), label); });
}

// Leaves the Global Options form from its first field keeping what was typed
// there: Down ends the field, Esc on the untouched second field leaves.
inline void LeaveGlobalOptions(const TmuxSession& t)
{
    Key(t, "Down", "[Optional] Path to BUEd");
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));
}

// From the main menu with the bar on its first entry: opens the BBBS
// migration's path box.
inline void OpenMigration(const TmuxSession& t)
{
    for (int i = 0; i < 6; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 12, "Migrate BBBS Cfg"));
    Key(t, "Enter", "BBBS-Path");
}

// Waits for the main menu, closing with a key the start-up box that a
// kor.cfg a save would change brings first.
inline void PastTheStartUpBox(const TmuxSession& t)
{
    bool box = false;
    ASSERT_TRUE(t.WaitUntil([&] {
        for (const auto& l : t.Screen()) {
            if (l.find("Main Menu") != std::string::npos) return true;
            box = box || l.find("zazize --check lists them all.") != std::string::npos;
        }
        return box;
    }));
    if (box) {
        t.Keys("Space");
        ASSERT_TRUE(t.WaitFor("Main Menu"));
    }
}

// Leaves the main menu through " Exit (Save) " (Esc puts the bar there) and
// waits for the program to end with 0.
inline void SaveAndExit(const TmuxSession& t)
{
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), 0);
}

// Leaves the main menu through " Quit (Don't save) ", from any entry.
inline void QuitWithoutSaving(const TmuxSession& t)
{
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14, "Exit"));
    t.Keys("Up");
    ASSERT_TRUE(BarOn(t, 13, "Quit"));
    t.Keys("Enter");
    ASSERT_EQ(t.WaitExit(), 0);
}
