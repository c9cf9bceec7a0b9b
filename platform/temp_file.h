// The program's own temporary file, known to the signal handlers: a program
// ended by a signal while a new kor.cfg is being written leaves no copy of it
// behind. One file at a time; the path is kept in a fixed buffer so that a
// handler may remove it with unlink() alone.
#pragma once

#include <string>

// Creates a new file from a mkostemp() template (its last six characters
// "XXXXXX", replaced in place) and registers it, with the ending signals held
// back meanwhile so that none falls between the two. Returns the descriptor,
// or -1 with errno set; nothing is registered then.
int CreateRegisteredTemp(std::string& pathTemplate, int flags);

// Renames the registered file to its new name and forgets it, the ending
// signals held back meanwhile. Returns 0, or the errno of the failed rename
// (the file is then still registered).
int RenameRegisteredTemp(const std::string& to);

// Removes the registered file, if any, and forgets it.
void RemoveRegisteredTemp();

// For a signal handler: removes the registered file, if any. Uses only
// async-signal-safe calls.
void RemoveRegisteredTempFromHandler();

// Holds back the signals that end the program (hang-up, terminate,
// interrupt, quit) for as long as the object lives; one that arrives
// meanwhile is delivered when it ends. For the short steps that must not be
// cut in two.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    unsigned char saved_[128];  // the previous signal mask (a sigset_t)
};

// For a run without the terminal (the verbs): on hang-up, terminate,
// interrupt and quit, the registered file is removed and the signal's own
// default action follows. Signals set to be ignored stay ignored.
void RemoveTempFileOnEndingSignals();
