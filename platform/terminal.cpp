#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/printable.h"
#include "platform/program_exit.h"
#include "platform/temp_file.h"
#include "platform/term_charset.h"
#include "platform/video.h"

namespace {

// What the signal handlers need, set up before they are installed. A
// handler may only use async-signal-safe calls: write, unlink, tcsetattr,
// signal, raise.
struct SignalState {
    termios saved{};
    termios raw{};
    bool have_saved = false;
    char restore[512] = {};
    std::size_t restore_len = 0;
    int wake_pipe[2] = {-1, -1};
};
SignalState sig;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The bytes that give the terminal back, kept for the signal handlers.
void KeepRestore(const std::string& restore)
{
    sig.restore_len = std::min(restore.size(), sizeof sig.restore);
    std::memcpy(sig.restore, restore.data(), sig.restore_len);
}

void GiveBackTerminal()
{
    if (sig.restore_len > 0) {
        ssize_t n = write(STDOUT_FILENO, sig.restore, sig.restore_len);
        (void)n;
    }
    if (sig.have_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &sig.saved);
}

extern "C" void OnEndingSignal(int signo)
{
    // Ends the program without saving: the terminal is restored, kor.cfg is
    // never touched (a new one half-written beside it is removed), and the
    // signal's own default action follows.
    RemoveRegisteredTempFromHandler();
    GiveBackTerminal();
    signal(signo, SIG_DFL);
    raise(signo);
}

void WakeUp()
{
    if (sig.wake_pipe[1] >= 0) {
        const char b = 'w';
        ssize_t n = write(sig.wake_pipe[1], &b, 1);
        (void)n;
    }
}

extern "C" void OnResize(int)
{
    resized = 1;
    WakeUp();
}

extern "C" void OnStop(int)
{
    // Stopped from outside (kill -TSTP): the terminal is given back while the
    // program waits, and taken over and drawn anew when it goes on.
    const int saved_errno = errno;
    GiveBackTerminal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // so the stop happens here and now
    raise(SIGTSTP);
    // Continued.
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (sig.have_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &sig.raw);
    resumed = 1;
    WakeUp();
    errno = saved_errno;
}

void Install(int signo, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = signo == SIGWINCH ? SA_RESTART : 0;
    sigaction(signo, &sa, nullptr);
}

bool LocaleIsUtf8()
{
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

constexpr int EscapeDelayMs = 25;

}  // namespace

TerminalHost::TerminalHost(bool mouse_allowed)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        problem_ = "the screen and keyboard must be a terminal";
        return;
    }
    const bool locale_utf8 = LocaleIsUtf8();
    const char* charset = getenv("ZAZIZE_CHARSET");
    const CharsetChoice charset_choice = ChooseCharset(charset != nullptr ? charset : "");
    // Until the terminal has answered (where it is asked), the locale's.
    const bool utf8 = DecideUtf8(locale_utf8, charset_choice, std::nullopt);
    TermCaps caps;
    if (!LoadTermCaps("", utf8, caps, STDOUT_FILENO)) {
        const char* term = getenv("TERM");
        if (term == nullptr || *term == '\0')
            problem_ = "TERM is not set: set it to this terminal's type (xterm-256color, say)";
        else
            problem_ = "unknown terminal type '" + Printable(term) + "'";
        return;
    }
    if (caps.cup_format.empty()) {
        problem_ = "this terminal cannot place the cursor";
        return;
    }
    // Terminal multiplexers answer for the terminal, whatever TERM says (it
    // may be set to the outer terminal's type): tmux repeats only single-byte
    // characters, GNU screen repeats none.
    if (getenv("TMUX") != nullptr) caps.rep_multibyte = false;
    if (getenv("STY") != nullptr) caps.rep_format.clear();
    renderer_ = std::make_unique<ScreenRenderer>(caps, DecideColorDepth(caps, ColorEnvFromProcess()));
    {
        const char* choice = getenv("ZAZIZE_MOUSE");
        const bool gnu_screen = InGnuScreen(caps.name, getenv("STY") != nullptr, getenv("TMUX") != nullptr);
        renderer_->SetMouse(MouseWanted(caps, choice != nullptr ? choice : "", mouse_allowed, gnu_screen));
    }
    // Typed text is read as UTF-8 where the terminal is sent UTF-8, and in a
    // UTF-8 locale whatever is drawn (ZAZIZE_CHARSET=acs draws, not types).
    decoder_ = std::make_unique<KeyDecoder>(utf8 || locale_utf8);
    decoder_->SetMouseReports(renderer_->Mouse());

    if (tcgetattr(STDIN_FILENO, &sig.saved) != 0) {
        problem_ = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return;
    }
    sig.have_saved = true;
    KeepRestore(renderer_->End());

    if (pipe(sig.wake_pipe) == 0) {
        for (int fd : sig.wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    for (int s : EndingSignals) Install(s, OnEndingSignal);
    if (!SanitizerBuild)
        for (int s : CrashSignals) Install(s, OnEndingSignal);
    Install(SIGWINCH, OnResize);
    Install(SIGTSTP, OnStop);

    termios raw = sig.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl+C ends the program cleanly, without saving
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z and Ctrl+\ are ordinary keys here
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    sig.raw = raw;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);

    QuerySize();
    WriteAll(renderer_->Begin());
    if (CharsetProbeWanted(locale_utf8, charset_choice)) ProbeCharset(locale_utf8);
    ready_ = true;
}

void TerminalHost::ProbeCharset(bool locale_utf8)
{
    // On the alternate screen, before the first frame: the frame clears the
    // screen, and the character with it.
    WriteAll(CharsetProbe(renderer_->Caps()));
    decoded_.clear();
    const std::optional<CursorPosition> answer = AwaitPositionReport(
        *decoder_, decoded_, [this](int ms) { return ReadWithin(ms); }, CharsetProbeWaitMs);
    if (DecideUtf8(locale_utf8, CharsetChoice::Locale, answer)) {
        renderer_->SetUtf8(true);
        decoder_->SetUtf8(true);  // the terminal sends what it decodes
        KeepRestore(renderer_->End());
    }
    // Keys typed while the program waited count as typed.
    TakeDecoded();
}

std::string TerminalHost::ReadWithin(int timeout_ms)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n;
    while ((n = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    if (n <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return {};
    char buf[4096];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buf, sizeof buf)) < 0 && errno == EINTR) {
    }
    if (got <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(got));
}

TerminalHost::~TerminalHost()
{
    if (ready_ && !finished_) Finish(false);
    if (ready_) {
        for (int s : EndingSignals) signal(s, SIG_DFL);
        if (!SanitizerBuild)
            for (int s : CrashSignals) signal(s, SIG_DFL);
        signal(SIGWINCH, SIG_DFL);
        signal(SIGTSTP, SIG_DFL);
    }
    for (int& fd : sig.wake_pipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

void TerminalHost::Finish(bool keep_console_text)
{
    if (!ready_ || finished_) return;
    finished_ = true;
    std::string out = renderer_->End();
    if (keep_console_text) {
        // The closing screen clears the screen before its text: on the
        // terminal's normal screen too, so that a terminal without an
        // alternate screen (GNU screen unless "altscreen on") shows the text
        // on a clean screen rather than over the last frame.
        out += renderer_->Caps().clear;
        // The console text ends above the console cursor.
        const int last = WhereX() == 1 ? WhereY() - 1 : WhereY();
        for (int row = 1; row <= last && row <= ScreenRows; ++row) out += renderer_->PlainRow(ScreenCells(), row) + "\r\n";
    }
    // The terminal may already be gone; giving it back must not fail.
    (void)WriteOut(out);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &sig.saved);
    sig.restore_len = 0;
    sig.have_saved = false;
}

bool TerminalHost::Monochrome() const { return renderer_ && renderer_->Monochrome(); }

void TerminalHost::QuerySize()
{
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        renderer_->Resize(ws.ws_col, ws.ws_row);
    } else {
        renderer_->Resize(ScreenColumns, ScreenRows);
    }
}

void TerminalHost::WriteAll(const std::string& bytes)
{
    if (!WriteOut(bytes)) RunError(errno != 0 ? errno : EIO);
}

bool TerminalHost::WriteOut(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

void TerminalHost::ShowScreen() { Present(); }

void TerminalHost::Present()
{
    if (resumed) {
        resumed = 0;
        WriteAll(renderer_->Begin());
        resized = 1;
    }
    if (resized) {
        resized = 0;
        QuerySize();
    }
    WriteAll(renderer_->Update(ScreenCells(), CursorShown(), WhereX(), WhereY()));
}

void TerminalHost::ReadInput(int timeout_ms, bool may_time_out)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sig.wake_pipe[0], POLLIN, 0}};
    const int n = poll(fds, sig.wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (n < 0) {
        if (errno == EINTR) return;
        RunError(errno);
    }
    if (n > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(sig.wake_pipe[0], drain, sizeof drain) > 0) {
        }
    }
    decoded_.clear();
    if (n == 0) {
        if (may_time_out && decoder_->EscapeHeld()) decoder_->Timeout(decoded_);
    } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got < 0) {
            if (errno != EINTR && errno != EAGAIN) RunError(errno);
        } else if (got == 0) {
            RunError(EIO);  // the terminal has gone
        } else {
            decoder_->Feed(std::string_view(buf, static_cast<std::size_t>(got)), decoded_);
        }
    }
    TakeDecoded();
}

void TerminalHost::TakeDecoded()
{
    // Keys typed while the terminal is too small to show the screen would
    // act unseen: they are dropped.
    if (renderer_->TooSmall()) return;
    for (KeyPress& k : decoded_) {
        // A mouse report counts only while the program has the mouse, and
        // only a click or the wheel on the screen's own cells.
        if (IsMouse(k) && (!renderer_->Mouse() || !MouseToScreen(k.mouse, renderer_->OriginColumn(),
                                                                 renderer_->OriginRow(), renderer_->ShownRows())))
            continue;
        PushKey(k);
    }
}

void TerminalHost::WaitForKeys()
{
    for (;;) {
        Present();
        // A held Esc or escape sequence waits for the escape delay; part of
        // a UTF-8 character is waited for as long as it takes.
        ReadInput(decoder_->EscapeHeld() ? EscapeDelayMs : -1, true);
        if (resized || resumed) continue;
        if (QueuedKeys() > 0) return;
    }
}

void TerminalHost::PollKeys()
{
    ReadInput(0, false);
}
