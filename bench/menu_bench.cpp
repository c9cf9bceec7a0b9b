// The main menu on a real terminal, side by side with whiptail (and dialog,
// when it is installed) showing the same nine entries in one run:
//   (a) the time from fork until the whole menu is on the terminal, and the
//       bytes of that first frame;
//   (b) the bytes sent to the terminal for one Down in the menu, and for
//       ZazIze the bytes to open the Global Options form and to leave it;
//   (c) the peak resident memory of the program.
// Every program runs on its own pseudo-terminal of 80x25 with
// TERM=xterm-256color and LANG=C.UTF-8, in a fresh empty directory.
//
// ZazIze runs twice: with the system's xterm-256color, whose terminfo entry
// has rep (repeat the last character, CSI n b), and with the same entry
// compiled without rep into a private directory named by TERMINFO, which
// this program builds at start-up with infocmp and tic. The second must send
// no CSI n b at all, or its figures are not those of a terminal without rep.
//
// The form: from the main menu with the bar on " Global options ", Enter
// opens it (counted until the output is quiet after the help box has come);
// Down ends the first field and moves to the second; Esc on that untouched
// field leaves the form. A lone Esc is taken as Esc only after the program's
// escape wait, so the output is let go quiet before it, and the count waits
// for the first byte of the answer, then for quiet. After that, one more
// Down in the main menu must cost what the first one did: the screen left
// behind is the menu again, cell for cell as the renderer knows it.
//
// "The whole menu is on the terminal" is the moment the last byte arrives of
// the burst that contains the last entry's text, "Exit (Save)": after that
// text has arrived, reading goes on until no byte comes for the quiet window
// (20 ms), and the time of the last byte before that silence counts (so the
// quiet window itself is not part of the figure). The bytes for one Down are
// counted the same way: from writing the Down key until the output is quiet.
//
// Peak memory is the child's ru_maxrss from wait4 after it has ended. Linux
// also counts in it what the forked copy of this process had resident before
// exec (its anonymous pages), so that figure is printed as the floor below
// which no child's ru_maxrss can go, and the program's own high-water mark
// after exec (VmHWM, read from /proc just before it is told to end) is shown
// beside ru_maxrss as a cross-check. The kernel's RSS counters are
// approximate, so the two may differ by some pages either way.
//
// The machine may be busy with other work while this runs; a program that
// waits for a CPU behind it would measure the load, not itself. So this
// process and the programs it starts run under SCHED_FIFO when it may set
// that (as root), which the header line says; --no-rt leaves the ordinary
// scheduling.
//
// usage: menu_bench [--runs N] [--zazize PATH] [--show] [--no-rt]
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef ZAZIZE_PROGRAM
#define ZAZIZE_PROGRAM "build-bench/zazize"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr unsigned short TermColumns = 80;
constexpr unsigned short TermRows = 25;
constexpr auto QuietWindow = std::chrono::milliseconds(20);
constexpr auto MenuTimeout = std::chrono::seconds(5);
constexpr auto DownTimeout = std::chrono::seconds(2);
constexpr auto EndTimeout = std::chrono::seconds(5);
constexpr std::string_view LastItemText = "Exit (Save)";
constexpr std::string_view FormHelpTitle = "QuickHelp";  // drawn with the form, after its fields

// What an xterm sends for a cursor key: ESC [ x normally, ESC O x once the
// program has switched the terminal to application cursor keys (DECCKM,
// part of the usual keypad-transmit string). Sending ESC [ B to a program
// that asked for ESC O B would be a key no real terminal sends it.
std::string CursorKey(char letter, bool application)
{
    return std::string("\x1b") + (application ? 'O' : '[') + letter;
}

// The entries as the dialog programs are given them: tag, then text.
constexpr const char* MenuEntries[][2] = {
    {"1", " Global options"},   {"2", " Global toggles"},     {"3", " LogLevel toggles"},
    {"4", " Dirfiles"},         {"5", " Filetypes"},          {"6", " Nukemethods"},
    {"7", " Migrate BBBS Cfg"}, {"8", " Quit (Don't save)"}, {"9", " Exit (Save)"},
};

struct Contender {
    std::string name;
    std::vector<std::string> argv;
    int end_ups = 0;            // Up keys, then Enter, to end the program after the Down
    std::string closing_text;   // must appear while it ends ("" for none)
    bool required = true;       // the benchmark fails when this one cannot be measured
    std::vector<std::string> env;  // added to the child's environment
    bool global_options = false;   // open and leave the Global Options form
    bool rep_forbidden = false;    // any CSI n b in the output is a failure
};

struct Sample {
    double first_byte_ms = 0;
    double menu_ms = 0;
    std::size_t menu_bytes = 0;
    std::size_t down_bytes = 0;
    std::string down_output;
    // The Global Options form (contenders with global_options only).
    std::size_t open_bytes = 0;
    std::size_t field_down_bytes = 0;
    std::size_t leave_bytes = 0;
    std::string leave_output;
    std::size_t down_after_bytes = 0;
    std::size_t reps = 0;  // CSI n b sequences in everything the program wrote
    bool application_keys = false;
    long maxrss_kib = 0;  // wait4's ru_maxrss
    long hwm_kib = 0;     // VmHWM just before ending
};

// The number of CSI Pn b (REP, repeat the preceding character) sequences.
std::size_t RepCount(std::string_view bytes)
{
    std::size_t count = 0;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t i = at + 2;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
        if (i > at + 2 && i < bytes.size() && bytes[i] == 'b') ++count;
    }
    return count;
}

std::string Escaped(std::string_view bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A "Name:   123 kB" figure from /proc/<process>/status, in KiB (0 if absent).
long StatusKib(const std::string& process, std::string_view field)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

// One program on its own pseudo-terminal. The destructor kills a child that
// is still running, so no failure path leaves one behind.
class PtyChild {
public:
    PtyChild() = default;
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    ~PtyChild() { Kill(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
               const fs::path& dir, std::string& problem)
    {
        // Everything the child needs is prepared before the fork, so that
        // between fork and exec it only calls async-signal-safe functions.
        std::vector<std::string> env_text = {
            "TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
            "HOME=" + dir.string(),  // no user's dialogrc, ~/.terminfo or similar
        };
        env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (auto& a : args) argp.push_back(a.data());
        argp.push_back(nullptr);
        const std::string where = dir.string();

        winsize ws{};
        ws.ws_col = TermColumns;
        ws.ws_row = TermRows;
        started_ = Clock::now();
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ < 0) {
            problem = std::string("forkpty: ") + std::strerror(errno);
            return false;
        }
        if (pid_ == 0) {
            if (chdir(where.c_str()) == 0) execve(argp[0], argp.data(), envp.data());
            const char msg[] = "menu_bench: cannot start the program\n";
            ssize_t n = write(STDERR_FILENO, msg, sizeof msg - 1);
            (void)n;
            _exit(127);  // the forked copy must not run this process's exit handlers
        }
        fcntl(fd_, F_SETFD, FD_CLOEXEC);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        // The slave side was set to 80x25 by forkpty; set it again on the
        // master for kernels that take the size from there.
        ioctl(fd_, TIOCSWINSZ, &ws);
        return true;
    }

    // Reads until `marker` has arrived in the bytes read from `from` on (an
    // empty marker: until any byte has arrived) and then nothing arrives for
    // the quiet window. Returns false on timeout or when the terminal closes
    // first; `last_byte` is when the last byte came.
    bool ReadUntilQuiet(std::size_t from, std::string_view marker, Clock::duration limit,
                        Clock::time_point& last_byte, std::string& problem)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        bool seen = false;
        bool any = false;
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point wake = deadline;
            if (seen) wake = std::min(deadline, last_byte + QuietWindow);
            if (seen && now >= last_byte + QuietWindow) return true;
            if (now >= deadline) {
                problem = seen ? "output never went quiet" : "timed out waiting for output";
                return false;
            }
            const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
            pollfd p{fd_, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(std::max<long long>(wait_ms, 1)));
            if (n < 0 && errno != EINTR) {
                problem = std::string("poll: ") + std::strerror(errno);
                return false;
            }
            if (n <= 0) continue;
            char buf[8192];
            const ssize_t got = read(fd_, buf, sizeof buf);
            if (got > 0) {
                last_byte = Clock::now();
                if (output_.empty()) first_byte_ = last_byte;
                output_.append(buf, static_cast<std::size_t>(got));
                any = true;
                if (!seen) {
                    // Look again a little before the new bytes, in case the
                    // marker was split between two reads.
                    const std::size_t fresh = output_.size() - static_cast<std::size_t>(got);
                    const std::size_t start = fresh > from + marker.size() ? fresh - marker.size() : from;
                    seen = marker.empty() ? any : output_.find(marker, start) != std::string::npos;
                }
            } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            } else {
                problem = "the program ended or closed its terminal early";
                return false;
            }
        }
    }

    bool Send(std::string_view keys)
    {
        std::size_t done = 0;
        while (done < keys.size()) {
            const ssize_t n = write(fd_, keys.data() + done, keys.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                pollfd p{fd_, POLLOUT, 0};
                poll(&p, 1, 50);
            } else {
                return false;
            }
        }
        return true;
    }

    // The program's own high-water mark of resident memory, in KiB.
    long HighWaterKib() const { return StatusKib(std::to_string(pid_), "VmHWM:"); }

    // Reads what the program still writes until it closes the terminal, then
    // collects its exit status and resource use. Kills it at the deadline.
    bool Finish(Clock::duration limit, int& status, rusage& usage, std::string& problem)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        bool closed = false;
        for (;;) {
            const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
            if (done == pid_) {
                pid_ = -1;
                if (!closed) Drain();
                return true;
            }
            if (done < 0 && errno != EINTR) {
                problem = std::string("wait4: ") + std::strerror(errno);
                pid_ = -1;
                return false;
            }
            if (Clock::now() >= deadline) {
                problem = "the program did not end";
                return false;
            }
            if (closed) {
                poll(nullptr, 0, 1);  // only the exit status is still to come
                continue;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buf[8192];
                const ssize_t got = read(fd_, buf, sizeof buf);
                if (got > 0) output_.append(buf, static_cast<std::size_t>(got));
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) closed = true;
            }
        }
    }

    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    const std::string& Output() const { return output_; }

    // Whether the program has put the terminal into application cursor-key
    // mode (the later of ESC [ ? 1 h and ESC [ ? 1 l wins).
    bool ApplicationCursorKeys() const
    {
        const std::size_t on = output_.rfind("\x1b[?1h");
        const std::size_t off = output_.rfind("\x1b[?1l");
        return on != std::string::npos && (off == std::string::npos || off < on);
    }
    Clock::time_point Started() const { return started_; }
    Clock::time_point FirstByte() const { return first_byte_; }

private:
    void Drain()
    {
        char buf[8192];
        for (;;) {
            const ssize_t got = read(fd_, buf, sizeof buf);
            if (got <= 0) break;
            output_.append(buf, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
    Clock::time_point started_;
    Clock::time_point first_byte_;
};

// A fresh empty directory, removed with whatever is in it afterwards.
struct ScratchDir {
    fs::path path;
    explicit ScratchDir(const char* prefix = "menu_bench")
    {
        std::string templ = (fs::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (mkdtemp(templ.data()) != nullptr) path = templ;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    bool StillEmpty() const
    {
        std::error_code ec;
        return fs::is_empty(path, ec);
    }
};

std::optional<Sample> RunOnce(const Contender& c, std::string& problem)
{
    ScratchDir dir;
    if (dir.path.empty()) {
        problem = "cannot make a temporary directory";
        return std::nullopt;
    }
    PtyChild child;
    if (!child.Start(c.argv, c.env, dir.path, problem)) return std::nullopt;

    Sample s;
    Clock::time_point last{};
    if (!child.ReadUntilQuiet(0, LastItemText, MenuTimeout, last, problem)) {
        problem = "menu: " + problem;
        return std::nullopt;
    }
    s.menu_ms = Millis(last - child.Started()).count();
    s.first_byte_ms = Millis(child.FirstByte() - child.Started()).count();
    s.menu_bytes = child.Output().size();

    s.application_keys = child.ApplicationCursorKeys();
    const std::size_t before_down = child.Output().size();
    if (!child.Send(CursorKey('B', s.application_keys)) ||
        !child.ReadUntilQuiet(before_down, "", DownTimeout, last, problem)) {
        problem = "Down: " + problem;
        return std::nullopt;
    }
    s.down_bytes = child.Output().size() - before_down;
    s.down_output = child.Output().substr(before_down);

    // Sends keys and counts what comes back until it is quiet after `marker`.
    const auto step = [&](const std::string& keys, std::string_view marker, const char* what,
                          std::size_t& bytes) {
        const std::size_t before = child.Output().size();
        if (!child.Send(keys) || !child.ReadUntilQuiet(before, marker, DownTimeout, last, problem)) {
            problem = std::string(what) + ": " + problem;
            return false;
        }
        bytes = child.Output().size() - before;
        return true;
    };
    if (c.global_options) {
        std::size_t up_bytes = 0;
        if (!step(CursorKey('A', s.application_keys), "", "Up", up_bytes) ||
            !step("\r", FormHelpTitle, "opening Global Options", s.open_bytes) ||
            !step(CursorKey('B', s.application_keys), "", "Down in the form", s.field_down_bytes))
            return std::nullopt;
        const std::size_t before_leave = child.Output().size();
        if (!step("\x1b", "", "leaving Global Options", s.leave_bytes)) return std::nullopt;
        s.leave_output = child.Output().substr(before_leave);
        // Back on " Global options ": the bar moves to the second entry again,
        // where the ending below expects it.
        if (!step(CursorKey('B', s.application_keys), "", "Down after the form", s.down_after_bytes))
            return std::nullopt;
    }

    s.hwm_kib = child.HighWaterKib();
    const std::size_t before_end = child.Output().size();
    int status = 0;
    rusage usage{};
    std::string end_keys;
    for (int i = 0; i < c.end_ups; ++i) end_keys += CursorKey('A', s.application_keys);
    end_keys += '\r';
    if (!child.Send(end_keys) || !child.Finish(EndTimeout, status, usage, problem)) {
        problem = "ending: " + problem;
        return std::nullopt;
    }
    s.maxrss_kib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = "ending: exit status " +
                  (WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status)));
        return std::nullopt;
    }
    if (!c.closing_text.empty() && child.Output().find(c.closing_text, before_end) == std::string::npos) {
        problem = "ending: the closing text \"" + c.closing_text + "\" never came";
        return std::nullopt;
    }
    if (!dir.StillEmpty()) {
        problem = "the program left files in its empty working directory";
        return std::nullopt;
    }
    s.reps = RepCount(child.Output());
    if (c.rep_forbidden && s.reps > 0) {
        problem = "sent " + std::to_string(s.reps) + " CSI n b (rep) on a terminfo entry without rep";
        return std::nullopt;
    }
    return s;
}

// Compiles the system's xterm-256color without rep into `dir` (a TERMINFO
// directory): same name, same everything else.
bool BuildTerminfoWithoutRep(const fs::path& dir, std::string& problem)
{
    const std::string command = "infocmp -1 -x xterm-256color | grep -v '^[[:space:]]*rep=' | tic -x -o '" +
                                dir.string() + "' - 2>/dev/null";
    const int rc = std::system(command.c_str());
    if (rc != 0) {
        problem = "infocmp | tic failed (exit " + std::to_string(rc) + ")";
        return false;
    }
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename() == "xterm-256color") return true;
    problem = "tic wrote no xterm-256color into " + dir.string();
    return false;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Results {
    const Contender* contender = nullptr;
    std::vector<Sample> samples;
    std::string problem;  // set when a run failed; the contender is then out
    bool skipped = false;

    bool Ok() const { return !skipped && problem.empty() && !samples.empty(); }
    template <typename F>
    double MedianOf(F field) const
    {
        std::vector<double> v;
        for (const Sample& s : samples) v.push_back(static_cast<double>(field(s)));
        return Median(v);
    }
    template <typename F>
    std::pair<double, double> RangeOf(F field) const
    {
        double lo = 1e300, hi = -1e300;
        for (const Sample& s : samples) {
            lo = std::min(lo, static_cast<double>(field(s)));
            hi = std::max(hi, static_cast<double>(field(s)));
        }
        return {lo, hi};
    }
};

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string Found(const char* name)
{
    for (const char* dir : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
        std::string p = std::string(dir) + name;
        if (Executable(p)) return p;
    }
    return {};
}

std::vector<std::string> DialogArgs(const std::string& program)
{
    std::vector<std::string> a = {program, "--title", " Main Menu ", "--menu", "", "20", "40", "9"};
    for (const auto& e : MenuEntries) {
        a.emplace_back(e[0]);
        a.emplace_back(e[1]);
    }
    return a;
}

int Usage()
{
    std::fprintf(stderr, "usage: menu_bench [--runs N] [--zazize PATH] [--show] [--no-rt]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 21;
    std::string zazize = ZAZIZE_PROGRAM;
    bool show = false;
    bool realtime = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) return Usage();
        } else if (arg == "--zazize" && i + 1 < argc) {
            zazize = argv[++i];
        } else if (arg == "--show") {
            show = true;
        } else if (arg == "--no-rt") {
            realtime = false;
        } else {
            return Usage();
        }
    }
    signal(SIGPIPE, SIG_IGN);
    // The terminal type without rep, built before anything is measured.
    ScratchDir terminfo("menu_bench-terminfo");
    std::string terminfo_problem;
    if (terminfo.path.empty()) {
        terminfo_problem = "cannot make a temporary directory";
    } else {
        BuildTerminfoWithoutRep(terminfo.path, terminfo_problem);
    }
    std::string scheduling = "ordinary scheduling";
    if (realtime) {
        sched_param param{};
        param.sched_priority = 1;
        if (sched_setscheduler(0, SCHED_FIFO, &param) == 0) {
            scheduling = "SCHED_FIFO 1 (ahead of other load)";
        } else {
            scheduling = std::string("ordinary scheduling (no SCHED_FIFO: ") + std::strerror(errno) + ")";
        }
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(zazize, ec);
    if (!ec) zazize = absolute.string();

    std::vector<Contender> contenders;
    // From the main menu with the bar on the second entry after the Down:
    // Up, Up (wrapping round to " Exit (Save) "), Up to " Quit (Don't save) ", Enter.
    Contender with_rep{"zazize", {zazize}, 3, "Bug reports and suggestions", true, {}, true, false};
    Contender without_rep = with_rep;
    without_rep.name = "zazize no-rep";
    without_rep.env = {"TERMINFO=" + terminfo.path.string()};
    without_rep.rep_forbidden = true;
    contenders.push_back(with_rep);
    contenders.push_back(without_rep);
    const std::string whiptail = Found("whiptail");
    contenders.push_back({"whiptail", DialogArgs(whiptail.empty() ? "whiptail" : whiptail), 0, "", true, {}, false, false});
    const std::string dialog = Found("dialog");
    contenders.push_back({"dialog", DialogArgs(dialog.empty() ? "dialog" : dialog), 0, "", false, {}, false, false});

    std::vector<Results> results(contenders.size());
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        results[i].contender = &contenders[i];
        if (!Executable(contenders[i].argv[0])) {
            results[i].skipped = true;
            results[i].problem = "not installed (no executable " + contenders[i].argv[0] + ")";
        }
    }
    if (!terminfo_problem.empty()) {
        results[1].skipped = true;
        results[1].problem = "no terminfo without rep: " + terminfo_problem;
    }

    // One unmeasured run each first, so that every program starts from a
    // warm page cache; then the programs take turns, so that whatever else
    // the machine does falls on all of them alike.
    for (int round = -1; round < runs; ++round) {
        for (Results& r : results) {
            if (r.skipped || !r.problem.empty()) continue;
            std::string problem;
            std::optional<Sample> s = RunOnce(*r.contender, problem);
            if (!s) {
                r.problem = problem;
                continue;
            }
            if (round < 0) continue;
            // Only the first measured run's bytes are shown (--show); the
            // others' are let go, so that this process, whose resident
            // memory every forked child starts with, stays small.
            if (!r.samples.empty()) {
                std::string().swap(s->down_output);
                std::string().swap(s->leave_output);
            }
            r.samples.push_back(std::move(*s));
        }
    }

    std::printf("Main menu: %d runs each on an %ux%u pty, TERM=xterm-256color, LANG=C.UTF-8, empty directory,\n"
                "%s.\n",
                runs, TermColumns, TermRows, scheduling.c_str());
    std::printf("\"zazize no-rep\": the same TERM, from xterm-256color compiled without rep (TERMINFO=%s).\n",
                terminfo.path.c_str());
    std::printf("Medians, [min..max] below; \"complete\" = last byte before %lld ms of quiet after \"%s\".\n\n",
                static_cast<long long>(QuietWindow.count()), std::string(LastItemText).c_str());

    constexpr int LabelWidth = 34;
    constexpr int ColumnWidth = 14;
    std::printf("%-*s", LabelWidth, "");
    for (const Results& r : results) std::printf("%*s", ColumnWidth, r.contender->name.c_str());
    std::printf("%12s\n", "goal");

    // One figure per program; `applies` leaves out the programs the figure
    // has no meaning for (shown as "-").
    auto row = [&](const char* label, auto field, const char* format, const char* goal, const char* verdict,
                   auto applies) {
        std::printf("%-*s", LabelWidth, label);
        for (const Results& r : results) {
            char cell[32] = "n/a";
            if (!applies(*r.contender)) {
                std::snprintf(cell, sizeof cell, "-");
            } else if (r.Ok()) {
                std::snprintf(cell, sizeof cell, format, r.MedianOf(field));
            }
            std::printf("%*s", ColumnWidth, cell);
        }
        std::printf("%12s%s%s\n", goal, *verdict ? "  " : "", verdict);
    };
    auto all = [](const Contender&) { return true; };
    auto form = [](const Contender& c) { return c.global_options; };
    auto range = [&](auto field, const char* format) {
        std::printf("%-*s", LabelWidth, "");
        for (const Results& r : results) {
            char cell[48] = "";
            if (r.Ok()) {
                const auto [lo, hi] = r.RangeOf(field);
                char a[20], b[20];
                std::snprintf(a, sizeof a, format, lo);
                std::snprintf(b, sizeof b, format, hi);
                std::snprintf(cell, sizeof cell, "[%s..%s]", a, b);
            }
            std::printf("%*s", ColumnWidth, cell);
        }
        std::printf("\n");
    };
    auto met = [](bool ok) { return ok ? "met" : "MISSED"; };

    auto menu_ms = [](const Sample& s) { return s.menu_ms; };
    auto menu_bytes = [](const Sample& s) { return s.menu_bytes; };
    auto first_ms = [](const Sample& s) { return s.first_byte_ms; };
    auto down = [](const Sample& s) { return s.down_bytes; };
    auto open_form = [](const Sample& s) { return s.open_bytes; };
    auto field_down = [](const Sample& s) { return s.field_down_bytes; };
    auto leave = [](const Sample& s) { return s.leave_bytes; };
    auto down_after = [](const Sample& s) { return s.down_after_bytes; };
    auto reps = [](const Sample& s) { return s.reps; };
    auto rss_mib = [](const Sample& s) { return static_cast<double>(s.maxrss_kib) / 1024.0; };
    auto hwm_mib = [](const Sample& s) { return static_cast<double>(s.hwm_kib) / 1024.0; };

    const Results& z = results[0];
    const Results& w = results[2];

    row("(a) menu complete, ms", menu_ms, "%.2f", "", "", all);
    range(menu_ms, "%.1f");
    double ratio = 0;
    if (z.Ok() && w.Ok()) ratio = z.MedianOf(menu_ms) / w.MedianOf(menu_ms);
    std::printf("%-*s", LabelWidth, "    ratio zazize/whiptail");
    if (z.Ok() && w.Ok()) {
        std::printf("%*.3f%*s%12s  %s\n", ColumnWidth, ratio, ColumnWidth * static_cast<int>(results.size() - 1), "",
                    "<= 1.00", met(ratio <= 1.0));
    } else {
        std::printf("%*s\n", ColumnWidth, "n/a");
    }
    if (z.Ok() && w.Ok() && z.samples.size() == w.samples.size()) {
        // The two ran back to back in each round, so a ratio per round is
        // less disturbed by load that comes and goes during the run.
        std::vector<double> paired;
        for (std::size_t i = 0; i < z.samples.size(); ++i)
            paired.push_back(z.samples[i].menu_ms / w.samples[i].menu_ms);
        std::printf("%-*s%*.3f\n", LabelWidth, "    median of per-round ratios", ColumnWidth, Median(paired));
    }
    row("    first byte, ms", first_ms, "%.2f", "", "", all);

    const bool frame_ok = z.Ok() && w.Ok() && z.MedianOf(menu_bytes) <= w.MedianOf(menu_bytes);
    const bool leave_ok = z.Ok() && z.MedianOf(leave) <= 1500;
    const bool down_ok = z.Ok() && z.MedianOf(down) <= 100;
    const bool rss_ok = z.Ok() && z.MedianOf(rss_mib) <= 3.0;
    row("(b) bytes: first frame", menu_bytes, "%.0f", "<= whiptail", z.Ok() && w.Ok() ? met(frame_ok) : "", all);
    row("    one Down in the main menu", down, "%.0f", "<= 100", z.Ok() ? met(down_ok) : "", all);
    range(down, "%.0f");
    row("    Enter: open Global Options", open_form, "%.0f", "", "", form);
    row("    Down: to its second field", field_down, "%.0f", "", "", form);
    row("    Esc: leave Global Options", leave, "%.0f", "<= 1500", z.Ok() ? met(leave_ok) : "", form);
    row("    one Down after leaving", down_after, "%.0f", "", "", form);
    row("    rep (CSI n b) sequences sent", reps, "%.0f", "", "", all);
    row("(c) peak RSS, MiB (wait4 maxrss)", rss_mib, "%.2f", "<= 3.00", z.Ok() ? met(rss_ok) : "", all);
    row("    own VmHWM before ending, MiB", hwm_mib, "%.2f", "", "", all);

    std::printf("\n");
    // The byte counts are meant to be exact: the same keys on the same screen
    // give the same bytes. Say so when a run differed from the others.
    std::string varied;
    for (const Results& r : results) {
        if (!r.Ok()) continue;
        const std::pair<const char*, std::size_t Sample::*> counts[] = {
            {"first frame", &Sample::menu_bytes},  {"Down", &Sample::down_bytes},
            {"open", &Sample::open_bytes},         {"Down in the form", &Sample::field_down_bytes},
            {"leave", &Sample::leave_bytes},       {"Down after leaving", &Sample::down_after_bytes},
        };
        for (const auto& [what, member] : counts) {
            const auto [lo, hi] = r.RangeOf([member](const Sample& s) { return s.*member; });
            if (lo != hi)
                varied += " " + r.contender->name + " " + what + " " + std::to_string(static_cast<long>(lo)) + ".." +
                          std::to_string(static_cast<long>(hi)) + ";";
        }
        if (r.contender->global_options && r.MedianOf(down_after) != r.MedianOf(down))
            varied += " " + r.contender->name + ": the Down after leaving the form differs from the first Down;";
    }
    std::printf("Byte counts: %s\n", varied.empty() ? "the same in every run." : ("differed:" + varied).c_str());
    std::printf("This process had %ld KiB of anonymous memory resident; a forked child starts with that much.\n",
                StatusKib("self", "RssAnon:"));
    if (z.Ok()) {
        std::printf("zazize goals: ratio %s, first frame %s, leaving the form %s, Down %s, peak RSS %s\n",
                    w.Ok() ? met(ratio <= 1.0) : "not measured", w.Ok() ? met(frame_ok) : "not measured",
                    met(leave_ok), met(down_ok), met(rss_ok));
    }
    for (const Results& r : results)
        if (!r.Ok()) std::printf("%s: %s\n", r.contender->name.c_str(), r.problem.c_str());
    if (show) {
        std::printf("\nBytes for one Down (first measured run):\n");
        for (const Results& r : results)
            if (r.Ok())
                std::printf("  %-13s (key %s) %s\n", r.contender->name.c_str(),
                            Escaped(CursorKey('B', r.samples[0].application_keys)).c_str(),
                            Escaped(r.samples[0].down_output).c_str());
        std::printf("\nBytes for Esc leaving Global Options (first measured run):\n");
        for (const Results& r : results)
            if (r.Ok() && r.contender->global_options)
                std::printf("  %-13s %s\n", r.contender->name.c_str(), Escaped(r.samples[0].leave_output).c_str());
    }
    // The benchmark itself failed when a program it must measure could not be.
    bool failed = false;
    for (const Results& r : results)
        if (r.contender->required && !r.Ok()) failed = true;
    return failed ? 1 : 0;
}
