/*
 * Keeps one temporary file's name where a signal handler can reach it, so the file is unlinked if
 * a signal ends the program. Creation, rename and removal run with the ending signals blocked by
 * EndingSignalsHeld. registered is set only after the path is complete, with signal fences keeping
 * that order, so a handler never reads a half-written name. RemoveTempFileOnEndingSignals installs
 * a handler that unlinks the file and then raises the signal again with its default action.
 */
#include "platform/temp_file.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr int EndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The registered path; registered is set only while path holds a whole,
// terminated name.
char path[PATH_MAX + 1];
volatile sig_atomic_t registered = 0;

void Register(const std::string& name)
{
    registered = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A name too long for the buffer is left unregistered.
    if (name.size() >= sizeof path) return;  // mkostemp would not have made it
    std::memcpy(path, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    registered = 1;
}

void Forget()
{
    registered = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

extern "C" void OnEndingSignalWithoutTerminal(int signo)
{
    const int saved = errno;
    RemoveRegisteredTempFromHandler();
    // With the default action back, raising the signal ends the process as the signal would have.
    // The handler's own signal stays blocked while it runs, so that signal arrives when the
    // handler returns; errno is restored for the interrupted code.
    signal(signo, SIG_DFL);
    raise(signo);
    errno = saved;
}

}  // namespace

// The header keeps the mask as 128 raw bytes; this checks that a sigset_t fits in them.
static_assert(sizeof(sigset_t) <= 128, "the saved signal mask fits");

EndingSignalsHeld::EndingSignalsHeld()
{
    sigset_t hold;
    sigemptyset(&hold);
    for (int s : EndingSignals) sigaddset(&hold, s);
    sigset_t old;
    sigprocmask(SIG_BLOCK, &hold, &old);
    std::memcpy(saved_, &old, sizeof old);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    sigset_t old;
    std::memcpy(&old, saved_, sizeof old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

int CreateRegisteredTemp(std::string& pathTemplate, int flags)
{
    const EndingSignalsHeld held;
    const int fd = ::mkostemp(pathTemplate.data(), flags);
    if (fd >= 0) Register(pathTemplate);
    return fd;
}

int RenameRegisteredTemp(const std::string& to)
{
    const EndingSignalsHeld held;
    if (!registered) return ENOENT;
    // On failure the file stays registered, so a later removal still deletes it.
    if (::rename(path, to.c_str()) != 0) return errno;
    Forget();
    return 0;
}

void RemoveRegisteredTemp()
{
    const EndingSignalsHeld held;
    RemoveRegisteredTempFromHandler();
}

void RemoveRegisteredTempFromHandler()
{
    if (!registered) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int saved = errno;
    ::unlink(path);
    errno = saved;
    registered = 0;
}

void RemoveTempFileOnEndingSignals()
{
    for (int s : EndingSignals) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        // sa_flags stays zero, so the handler runs with its own signal blocked and interrupted
        // calls are not restarted.
        struct sigaction sa {};
        sa.sa_handler = OnEndingSignalWithoutTerminal;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, nullptr);
    }
}
