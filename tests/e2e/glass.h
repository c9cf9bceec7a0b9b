// The real program on the glass of a real terminal emulator: xterm, with its
// own default resources, on a virtual X display of its own (Xvfb). Keys go in
// through the XTEST extension (xdotool); what the terminal shows comes back
// as pixels (xwd, turned into a binary PPM by ImageMagick's convert), from
// which the colours of a region of cells and their contrast are measured.
//
// The mouse: xdotool moves the pointer onto a cell and presses a button
// there, through XTEST as well.
//
// Keyboard focus: there is no window manager, so the window is given the
// focus explicitly (XSetInputFocus through `xdotool windowfocus`) and the
// pointer is moved onto it as well; XTEST events then reach xterm as a
// person's key presses do (xterm ignores synthetic XSendEvent keys).
//
// Clean-up: the display server and the terminal are children of the test
// process, stopped by the destructors, and asked by the kernel to end
// (PR_SET_PDEATHSIG) should the test process die without unwinding.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux.h"

extern char** environ;

namespace glass {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::string Hex(Rgb c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

    Rgb At(int x, int y) const
    {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    friend bool operator==(const Image&, const Image&) = default;
};

// A binary PPM (P6) of eight-bit samples, header comments allowed.
inline std::optional<Image> ParsePpm(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return std::nullopt;
    std::size_t at = 2;
    long fields[3] = {0, 0, 0};
    for (long& field : fields) {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                continue;
            }
            break;
        }
        std::size_t digits = 0;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && digits < 6) {
            field = field * 10 + (bytes[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))))
            return std::nullopt;
    }
    // One whitespace byte ends the header.
    if (at >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[at]))) return std::nullopt;
    ++at;
    if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255) return std::nullopt;
    const std::size_t size = static_cast<std::size_t>(fields[0]) * static_cast<std::size_t>(fields[1]) * 3;
    if (bytes.size() - at < size) return std::nullopt;
    Image image;
    image.width = static_cast<int>(fields[0]);
    image.height = static_cast<int>(fields[1]);
    image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return image;
}

// The relative luminance of an sRGB colour as the WCAG define it: 0 for
// black, 1 for white.
inline double Luminance(Rgb c)
{
    const auto linear = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance over the darker's.
inline double Contrast(Rgb a, Rgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far apart two colours are: the largest difference of one channel.
inline int Distance(Rgb a, Rgb b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a region shows: the background is its most frequent colour; the text
// is the most frequent of the colours that stand out from the background,
// those at least half as far from it as the farthest one (the pale fringes
// that anti-aliasing puts around strokes do not count). A colour that covers
// no more than half a percent of the region is stray pixels, not text; where
// no text is left it is taken as unreadable: contrast 1.
struct Reading {
    Rgb background;
    std::optional<Rgb> text;
    double text_share = 0;  // of the region's pixels

    double ContrastRatio() const { return text ? Contrast(*text, background) : 1.0; }
    std::string Describe() const
    {
        std::ostringstream s;
        s.precision(3);
        if (text)
            s << Hex(*text) << " on " << Hex(background) << ": " << ContrastRatio() << ":1 (text " << 100 * text_share
              << "% of the pixels)";
        else
            s << "no text stands out from " << Hex(background) << ": 1:1";
        return s.str();
    }
};

inline Reading Read(const Image& image, Rect region)
{
    const int x0 = std::max(region.x, 0);
    const int y0 = std::max(region.y, 0);
    const int x1 = std::min(region.x + region.width, image.width);
    const int y1 = std::min(region.y + region.height, image.height);
    std::map<std::uint32_t, long> counts;
    long total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.At(x, y);
            ++counts[static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b)];
            ++total;
        }
    const auto colour = [](std::uint32_t v) {
        return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    };
    Reading reading;
    if (total == 0) return reading;
    long most = -1;
    for (const auto& [v, n] : counts)
        if (n > most) {
            most = n;
            reading.background = colour(v);
        }
    // A few odd pixels (less than half a percent) are no text.
    const long few = total / 200;
    int farthest = 0;
    for (const auto& [v, n] : counts)
        if (n > few) farthest = std::max(farthest, Distance(colour(v), reading.background));
    constexpr int NoticeableDistance = 12;
    const int enough = std::max(NoticeableDistance, (farthest + 1) / 2);
    long best = 0;
    for (const auto& [v, n] : counts)
        if (Distance(colour(v), reading.background) >= enough && n > best) {
            best = n;
            reading.text = colour(v);
        }
    reading.text_share = static_cast<double>(best) / static_cast<double>(total);
    if (best <= few) {
        reading.text.reset();
        reading.text_share = 0;
    }
    return reading;
}

// The most frequent colour of a region.
inline Rgb Majority(const Image& image, Rect region) { return Read(image, region).background; }

// Whether a cell shows a line right across it and nothing else: some row of
// its pixels (a horizontal line) or some column (a vertical one) stands out
// from the background from edge to edge, and no more than three rows' or
// columns' worth of pixels stand out in all. Line-drawing characters are
// such; letters, q and x among them, are not.
inline bool LineAcross(const Image& image, Rect cell, Rgb background, bool horizontal)
{
    constexpr int NoticeableDistance = 12;
    const auto lit = [&](int x, int y) {
        return x < image.width && y < image.height && Distance(image.At(x, y), background) >= NoticeableDistance;
    };
    const int lines = horizontal ? cell.height : cell.width;
    const int length = horizontal ? cell.width : cell.height;
    bool whole_line = false;
    int lit_pixels = 0;
    for (int i = 0; i < lines; ++i) {
        int in_line = 0;
        for (int j = 0; j < length; ++j)
            if (lit(cell.x + (horizontal ? j : i), cell.y + (horizontal ? i : j))) ++in_line;
        whole_line = whole_line || in_line == length;
        lit_pixels += in_line;
    }
    return whole_line && lit_pixels <= 3 * length;
}

// Where the cells lie in a terminal window's picture: columns x rows cells of
// one size inside an equal border on every side.
struct CellGrid {
    int border = 0;
    int cell_width = 0;
    int cell_height = 0;

    // The pixels of the cells from (column1, row1) to (column2, row2), counted
    // from 1 as the program counts them.
    Rect Cells(int column1, int row1, int column2, int row2) const
    {
        return {border + (column1 - 1) * cell_width, border + (row1 - 1) * cell_height,
                (column2 - column1 + 1) * cell_width, (row2 - row1 + 1) * cell_height};
    }
};

inline std::optional<CellGrid> GridOf(const Image& window, int columns = 80, int rows = 25)
{
    const int across = window.width % columns;
    const int down = window.height % rows;
    if (across != down || across % 2 != 0) return std::nullopt;
    CellGrid grid{across / 2, window.width / columns, window.height / rows};
    if (grid.cell_width < 4 || grid.cell_height < 8) return std::nullopt;
    return grid;
}

// A child process: argv run in dir with the environment given (entries
// "NAME=value" replace or add, entries "NAME" alone remove), its output into
// log. keep_fd is handed to the child as fd number child_fd.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_changes,
                   const std::filesystem::path& dir, const std::filesystem::path& log, int keep_fd = -1,
                   int child_fd = -1)
{
    std::vector<std::string> env;
    const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool changed = false;
        for (const std::string& c : env_changes) changed = changed || name_of(c) == name_of(entry);
        if (!changed) env.push_back(entry);
    }
    for (const std::string& c : env_changes)
        if (c.find('=') != std::string::npos) env.push_back(c);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (keep_fd >= 0) {
            if (keep_fd == child_fd) fcntl(child_fd, F_SETFD, 0);
            else dup2(keep_fd, child_fd);
        }
        if (chdir(dir.c_str()) != 0) _exit(127);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    return pid;
}

// Asks a child to end, then makes it.
inline void Stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

inline bool Running(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

// An X server of its own: Xvfb on the first free display number, which it
// reports through -displayfd.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::filesystem::path& dir) : log_(dir / "xvfb.log")
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        constexpr int ReportFd = 9;
        pid_ = Spawn(
            {"Xvfb", "-displayfd", std::to_string(ReportFd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
            dir, log_, fds[1], ReportFd);
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos && std::isdigit(static_cast<unsigned char>(number[0])))
            name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() { Stop(pid_); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Ok() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }
    std::string Log() const { return "Xvfb: " + ReadFile(log_); }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string name_;
};

// xterm on the display, 80x25 cells of DejaVu Sans Mono at 12 points, running
// the program in dir with TERM=term. Another terminal program may be given
// instead (its command and options, to which "-e sh -c ..." is added, as
// pterm and mlterm take it; it must set WINDOWID, as they do). The terminal's own resources are its
// defaults: nothing of the user's (HOME is dir, no XENVIRONMENT) reaches it;
// xterm_options may add some (-xrm). program_env adds to the program's
// environment; the colour choices a user may have made (COLORTERM, NO_COLOR,
// ZAZIZE_COLORS) are left out unless given there.
class XtermWindow {
public:
    XtermWindow(const VirtualDisplay& display, const std::filesystem::path& dir, const std::string& program,
                const std::string& term, const std::vector<std::string>& xterm_options = {},
                const std::vector<std::string>& program_env = {}, const std::string& locale = "C.UTF-8",
                const std::vector<std::string>& terminal = {})
        : display_(display.Name()), dir_(dir), log_(dir / "xterm.log")
    {
        // xterm and the program in one locale: in the C locale xterm reads
        // bytes, not UTF-8.
        std::string run = "env -u COLORTERM -u NO_COLOR -u ZAZIZE_COLORS TERM=" + ShellQuote(term) +
                          " LANG=" + locale + " LC_ALL=" + locale;
        for (const std::string& e : program_env) run += " " + ShellQuote(e);
        run += " " + ShellQuote(program);
        std::vector<std::string> argv = terminal;
        if (argv.empty()) argv = {"xterm", "-geometry", "80x25+0+0", "-fa", "DejaVu Sans Mono", "-fs", "12"};
        argv.insert(argv.end(), xterm_options.begin(), xterm_options.end());
        argv.insert(argv.end(), {"-e", "sh", "-c", "echo \"$WINDOWID\" > window-id; exec " + run});
        std::filesystem::remove(dir / "window-id");  // an earlier window's, in the same directory
        pid_ = Spawn(argv,
                     {"DISPLAY=" + display_, "HOME=" + dir.string(), "LANG=" + locale, "LC_ALL=" + locale, "XENVIRONMENT",
                      "XAPPLRESDIR", "XUSERFILESEARCHPATH", "XAUTHORITY", "WINDOWID"},
                     dir, log_);
        for (int i = 0; i < 200 && window_.empty() && Running(pid_); ++i) {
            const std::string id = ReadFile(dir / "window-id");
            if (id.size() > 1 && id.back() == '\n') window_ = id.substr(0, id.size() - 1);
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!window_.empty())
            X("timeout 10 xdotool windowfocus --sync " + window_ + " mousemove --window " + window_ + " 40 40");
    }
    ~XtermWindow() { Stop(pid_); }
    XtermWindow(const XtermWindow&) = delete;
    XtermWindow& operator=(const XtermWindow&) = delete;

    bool Ok() const { return !window_.empty(); }
    std::string Log() const { return "xterm: " + ReadFile(log_); }

    // A key by its X keysym name: Return, Escape, Down, a.
    void Key(const std::string& keysym) const { X("timeout 10 xdotool key " + ShellQuote(keysym)); }

    // Mouse button presses (1 the left button, 4 and 5 the wheel up and
    // down) on the cell at column, row (counted from 1) of the grid, with
    // the pointer moved there first.
    void Click(const CellGrid& grid, int column, int row, int button = 1, int times = 1) const
    {
        const Rect cell = grid.Cells(column, row, column, row);
        X("timeout 10 xdotool mousemove --window " + window_ + " " + std::to_string(cell.x + cell.width / 2) + " " +
          std::to_string(cell.y + cell.height / 2) + " click --repeat " + std::to_string(times) + " --delay 20 " +
          std::to_string(button));
    }

    // Shift with the middle button on the cell at column, row: xterm pastes
    // its selection, even while the program has the mouse.
    void ShiftMiddleClick(const CellGrid& grid, int column, int row) const
    {
        const Rect cell = grid.Cells(column, row, column, row);
        X("timeout 10 xdotool mousemove --window " + window_ + " " + std::to_string(cell.x + cell.width / 2) + " " +
          std::to_string(cell.y + cell.height / 2) + " keydown shift click 2 keyup shift");
    }

    // Makes text the PRIMARY selection (xclip holds it, and ends with the
    // display), the one xterm pastes.
    void SetPrimary(const std::string& text) const
    {
        WriteFile(dir_ / "primary.txt", text);
        // xclip stays behind to hand the selection out: its output must not
        // hold the pipe this command is read through.
        X("timeout 10 xclip -selection primary -i primary.txt >/dev/null 2>&1");
    }

    // Has xterm paint the whole window again from its own cells (unmapped and
    // mapped again), so that a picture shows what it holds rather than how
    // its pieces happened to arrive: glyphs drawn one by one leave their
    // edges on a neighbour where a run drawn at once does not.
    void Repaint() const
    {
        X("timeout 10 xdotool windowunmap --sync " + window_ + " windowmap --sync " + window_ + " windowfocus --sync " +
          window_);
    }

    // The window's picture, its internal border included.
    std::optional<Image> Shot() const
    {
        return ParsePpm(
            X("timeout 10 xwd -silent -nobdrs -id " + window_ + " | timeout 10 convert xwd:- -depth 8 ppm:-"));
    }

    // Takes pictures until the condition holds on two equal ones in a row
    // (the terminal has drawn everything it was sent); nothing after ten
    // seconds.
    template <typename Condition>
    std::optional<Image> WaitForShot(Condition condition) const
    {
        std::optional<Image> last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<Image> shot = Shot();
            if (shot && condition(*shot)) {
                if (last && *last == *shot) return shot;
                last = std::move(shot);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            last.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

private:
    std::string X(const std::string& command) const
    {
        return RunCommand("cd " + ShellQuote(dir_.string()) + " && { unset XAUTHORITY; export DISPLAY=" + display_ +
                          "; " + command + "; } 2>>" + ShellQuote(log_.string()));
    }

    std::string display_;
    std::filesystem::path dir_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string window_;
};

// Writes the picture as a PNG; false if that failed.
inline bool SavePng(const Image& image, const std::filesystem::path& png)
{
    std::error_code ec;
    std::filesystem::create_directories(png.parent_path(), ec);
    FILE* p = popen(("convert ppm:- png:" + ShellQuote(png.string())).c_str(), "w");
    if (p == nullptr) return false;
    std::fprintf(p, "P6\n%d %d\n255\n", image.width, image.height);
    std::fwrite(image.rgb.data(), 1, image.rgb.size(), p);
    return pclose(p) == 0 && std::filesystem::exists(png);
}

// What the tests measure on the glass, shared by the terminal programs' tests.

// On the PC white on light grey reads at 2.32:1; a terminal may round the
// palette a little, not lose the text.
inline constexpr double Readable = 2.2;

// Where a failing test leaves its pictures: beside the test binary.
inline std::filesystem::path ShotsDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "glass-shots";
}

// The title line, and main-menu entries: white on blue in any colour
// rendering, the measuring's own check.
inline constexpr int TitleRow = 1, TitleFirst = 10, TitleLast = 70;
inline constexpr int MenuFirstRow = 7, MenuLastRow = 14, MenuFirst = 4, MenuLast = 12;

inline bool Blue(Rgb c) { return c.b >= 0x80 && c.b > c.r + 0x40 && c.b > c.g + 0x20; }

}  // namespace glass
