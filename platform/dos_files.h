// The DOS file system on the host. Names in the program are DOS names in
// code page 437: a backslash separates directories and letters match without
// regard to case. This layer maps them to host paths (UTF-8, "/"), finds
// ordinary files by wildcard, owns open files and reads text lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Code page 437 bytes to UTF-8; bytes below 0x80 stay as they are.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 to code page 437; a character the code page lacks, and a byte that is
// not valid UTF-8, become "?".
std::string Utf8ToCp437(std::string_view utf8);

// Where the DOS drives live on the host: for each letter A to Z, the host
// directory that stands for that drive's root, or none. Set once from main
// before the screen starts; without a mapping a drive letter means nothing
// here and "c:" is a plain name.
inline constexpr int DriveCount = 26;
// Maps the drive (a letter, either case) to the host directory; an empty
// directory unmaps it. A byte that is no letter is passed over.
void MapDrive(char letter, std::string hostDirectory);
// Removes every mapping.
void ClearDriveMap();
// The host directory of the drive; empty when it is not mapped.
const std::string& DriveDirectory(char letter);
// Whether a DOS name begins with a drive letter and a colon ("c:\bbbs",
// "C:/BBBS", "d:"), mapped or not.
bool HasDriveLetter(std::string_view dosName);

// A DOS name that begins with a drive letter, as DOS reads it from that
// drive's root: "." and ".." resolved, a ".." at the root staying there, a
// name without a backslash after the colon taken from the root (there is no
// current directory per drive here), "\" between the parts (a "/" is one
// too), and a separator at the end kept. "c:\..\..\m1\bbbs" is
// "c:\m1\bbbs", "C:BBBS" is "C:\BBBS", "c:" is "c:\". Any other name is
// returned as it is.
std::string DosRootedPath(std::string_view dosName);

// The host path of a DOS name. "\" (and "/") separate directories; a leading
// one makes the name absolute, otherwise it is taken against the current
// directory. A name that begins with a mapped drive ("c:\bbbs", "C:bbbs") is
// taken against that drive's host directory as DosRootedPath reads it, so
// never above it. A component that does not exist
// under exactly its name is looked up without regard to case in its
// directory (ASCII letters and the accented capitals; the smallest matching
// name wins); when there is none the rest is kept as given. An empty name
// gives an empty path.
std::string HostPath(std::string_view dosName);

// The file a host path names once its symbolic links are followed; the last
// link may point to a file that does not exist yet. error is 0, or the errno
// of a link that cannot be read (ELOOP after 40 links), and then the path is
// returned as it was given.
std::string FollowLinks(const std::string& hostPath, int& error);

// The directory part of a host path: "" (the current directory) or a text
// ending in "/".
std::string HostDirectoryOf(const std::string& hostPath);

// DOS-style wildcard match of a name (both code page 437, case-insensitive):
// "*" matches any run of characters, "?" exactly one; a pattern that ends in
// ".*" also matches the name without that dot and extension ("*.*" matches
// every name).
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// The ordinary files (no directories, no hidden dot-files) in a directory,
// given by its DOS name ("" for the current directory), whose names match the
// pattern; as code page 437 names of at most 255 bytes, sorted by byte value.
// A directory that cannot be read gives an empty list.
std::vector<std::string> FindDosFiles(std::string_view dosDirectory, std::string_view pattern);

// An open host file, closed when it goes out of scope.
class DosFile {
public:
    DosFile() = default;
    ~DosFile();
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    // Opens an existing regular host file for reading, without ever blocking.
    // 0 on success, else the errno: EISDIR for a directory, ENXIO for a named
    // pipe, a device or a socket, which are never read.
    int OpenRead(const std::string& hostPath);
    // Takes over an open descriptor.
    void Adopt(int fd);
    // Closes the file; 0, or the errno of a failed close.
    int Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Reads text lines from an open file or from bytes in memory. A line ends at
// CR LF, at a lone CR or at a lone LF; a Ctrl-Z (byte 26) ends the file.
// Lines are numbered as grep -n and editors number them: only an LF begins
// a new number, so the pieces of a line that a lone CR splits share its
// number, and so does the empty piece of a CR CR LF.
// Only the first 255 characters of a line are returned; the rest is skipped.
// A read error ends the program through RunError with the errno.
class LineReader {
public:
    static constexpr std::size_t MaxLine = 255;

    explicit LineReader(const DosFile& file);
    explicit LineReader(std::string_view bytes);

    // The next line (without its end), valid until the next call; false at
    // the end of the file.
    bool ReadLine(std::string_view& line);

    // The number of the last line read, counting LFs (1 for the first); after
    // ReadLine gave false at a Ctrl-Z, the number of the Ctrl-Z's line.
    std::size_t LineNumber() const { return lineNumber_; }

    // For the last line read: how many bytes after its 255th were skipped,
    // and the first of them (up to CutShown bytes).
    static constexpr std::size_t CutShown = 24;
    std::size_t CutBytes() const { return cut_; }
    std::string_view CutStart() const { return {cutStart_, std::min(cut_, CutShown)}; }
    // After ReadLine gave false: whether a Ctrl-Z ended the file and bytes
    // other than further Ctrl-Zs stand after it (reads on to find out), and
    // whether that Ctrl-Z began a line of its own.
    bool TextAfterCtrlZ();
    bool CtrlZBeganLine() const { return ctrlZLine_; }

private:
    bool Fill();
    void Consume(const char* terminator);
    void NoteCut(const char* from, std::size_t n);

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool atEnd_ = false;
    bool skipLf_ = false;
    bool ctrlZ_ = false;
    bool ctrlZLine_ = false;
    std::size_t lfSeen_ = 0;
    std::size_t lineNumber_ = 0;
    std::size_t cut_ = 0;
    char cutStart_[CutShown] = {};
    char line_[MaxLine] = {};
};
