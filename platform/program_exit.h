// How the program ends. Nothing deep inside calls exit(): the closing screen
// and the run-time error exit throw one of these, and main() (or a test)
// catches it after the terminal has been given back.
#pragma once

#include <cstdint>
#include <string>

// The normal end: the closing screen has been written; exit code 0.
struct ProgramEnd {
    int code = 0;
};

// The run-time error exit: "Runtime error NNN at SSSS:OOOO." and the error
// number as exit code.
struct RuntimeErrorExit {
    int code = 0;
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// The error numbers the program reports besides the operating system's own.
inline constexpr int ErrDiskFull = 101;
inline constexpr int ErrOutOfMemory = 203;

// Ends the program through the run-time error exit. The location names the
// failing call site: a number for its source file, then its line.
[[noreturn]] void RunError(int code, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The line printed on standard output, line break included.
std::string RuntimeErrorLine(const RuntimeErrorExit& e);
