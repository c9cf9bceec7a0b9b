/*
 * Maps DOS names onto the host file system and reads DOS text files. Drives holds a host directory
 * for each drive letter. HostPath roots a drive path with DosRootedPath, then resolves it
 * component by component, matching names without regard to CP437 case and converting between CP437
 * and UTF-8. FindDosFiles lists the regular files that match a DOS wildcard. DosFile holds one
 * descriptor and opens only regular files; LineReader reads lines of at most MaxLine bytes from
 * it, or from bytes in memory, ending each line at CR, LF or CR LF and the file at Ctrl-Z.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/program_exit.h"

namespace {

// Writes one to three bytes; every code point that comes here is below U+10000. For example, byte
// 0x82 gives U+00E9, written as C3 A9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A byte of a name on the host: ASCII stays as it is, the rest is code page
// 437's character.
char32_t NameCharToUnicode(std::uint8_t b)
{
    return b < 0x80 ? char32_t{b} : Cp437ToUnicode(b);
}

char NameCharFromUnicode(char32_t c)
{
    // Everything below 0x80 passes through, control characters included. Only a high CP437 byte is
    // accepted from UnicodeToCp437, so a character with no high byte becomes '?'.
    if (c < 0x80) return static_cast<char>(c);
    const int b = UnicodeToCp437(c);
    return b >= 0x80 ? static_cast<char>(b) : '?';
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Names of different lengths never match; otherwise bytes are compared after Cp437Lower, so
    // "FILEDIRG.BBB" equals "filedirg.bbb".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Cp437Lower(static_cast<std::uint8_t>(a[i])) != Cp437Lower(static_cast<std::uint8_t>(b[i])))
            return false;
    return true;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The entries of a host directory, by host name; "." and ".." left out.
template <typename F>
void ForEachEntry(const std::string& hostDir, F&& f)
{
    // An empty directory means the current one; entries come in readdir order, and a directory
    // that cannot be opened yields none.
    DIR* d = ::opendir(hostDir.empty() ? "." : hostDir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        f(name);
    }
    ::closedir(d);
}

// '*' matches any run of bytes, the empty run included, and '?' matches any one byte; case is
// ignored. On a mismatch the latest star takes one more byte and matching resumes: for "f*.bbb"
// against "filedirg.bbb", the star grows until '.' lines up.
bool GlobMatch(std::string_view p, std::string_view n)
{
    std::size_t pi = 0, ni = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() &&
                   (p[pi] == '?' || Cp437Lower(static_cast<std::uint8_t>(p[pi])) ==
                                        Cp437Lower(static_cast<std::uint8_t>(n[ni])))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437)
{
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        const auto b = static_cast<std::uint8_t>(ch);
        AppendUtf8(out, NameCharToUnicode(b));
    }
    return out;
}

// Decodes sequences of one to four bytes. A bad lead byte, a sequence cut short or a bad
// continuation byte gives a single '?' and skips only the lead byte, so decoding picks up again at
// the next byte.
std::string Utf8ToCp437(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        std::size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            len = 1;
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        }
        bool valid = len != 0 && i + len <= utf8.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto cb = static_cast<std::uint8_t>(utf8[i + k]);
            if ((cb & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        out += NameCharFromUnicode(c);
        i += len;
    }
    return out;
}

namespace {

// The host directories of drives A to Z; empty where a drive is not mapped.
std::array<std::string, DriveCount> Drives;

// The drive number (0 for A) of a letter, or -1.
int DriveIndex(char letter)
{
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return -1;
}

}  // namespace

// A letter outside A to Z, in either case, is ignored.
void MapDrive(char letter, std::string hostDirectory)
{
    const int k = DriveIndex(letter);
    if (k >= 0) Drives[static_cast<std::size_t>(k)] = std::move(hostDirectory);
}

void ClearDriveMap()
{
    for (std::string& d : Drives) d.clear();
}

const std::string& DriveDirectory(char letter)
{
    // Gives a non-letter a reference to an empty directory, which still lives after the return.
    static const std::string none;
    const int k = DriveIndex(letter);
    return k >= 0 ? Drives[static_cast<std::size_t>(k)] : none;
}

bool HasDriveLetter(std::string_view dosName)
{
    // A letter followed by a colon; "c:" alone counts.
    return dosName.size() >= 2 && DriveIndex(dosName[0]) >= 0 && dosName[1] == ':';
}

// Resolves "." and ".." from the drive's root, collapses runs of separators and joins the parts
// with '\'; a ".." at the root stays at the root. For example, "c:\..\m1\bbbs" gives "c:\m1\bbbs".
std::string DosRootedPath(std::string_view dosName)
{
    if (!HasDriveLetter(dosName)) return std::string(dosName);
    std::vector<std::string_view> parts;
    bool endsInSeparator = true;  // "c:", or the last part a separator, "." or ".."
    std::size_t i = 2;
    while (i < dosName.size()) {
        while (i < dosName.size() && IsSeparator(dosName[i])) ++i;
        std::size_t j = i;
        while (j < dosName.size() && !IsSeparator(dosName[j])) ++j;
        const std::string_view part = dosName.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // Follows the last part: a separator after it, or an empty, "." or ".." part, marks a
        // directory, so "C:BBBS\" ends as "C:\BBBS\".
        endsInSeparator = part.empty() || part == "." || part == ".." || j < dosName.size();
        i = j;
    }
    std::string path(dosName.substr(0, 2));
    for (const std::string_view part : parts) {
        path += '\\';
        path += part;
    }
    // "c:" alone, or a path whose parts all cancel out, gives the root "c:\".
    if (endsInSeparator || parts.empty()) path += '\\';
    return path;
}

// A drive path is rooted only when its drive is mapped; any other name is used as it stands, from
// '/' if it begins with a separator. Each component is tried exactly first. If that fails, the
// directory is scanned for a name equal without regard to case. After one component is found
// nowhere, the rest is converted without any lookup.
std::string HostPath(std::string_view name)
{
    const bool mapped = HasDriveLetter(name) && !DriveDirectory(name[0]).empty();
    const std::string rooted = mapped ? DosRootedPath(name) : std::string();
    const std::string_view dosName = mapped ? std::string_view(rooted) : name;
    std::string path;
    std::size_t i = 0;
    if (mapped) {
        // The drive's root; "c:bbbs" is taken from it too, as there is no
        // current directory per drive here.
        path = DriveDirectory(dosName[0]);
        // The directory is known to be non-empty here, because mapped required it.
        if (path.back() != '/') path += '/';
        i = 2;
        while (i < dosName.size() && IsSeparator(dosName[i])) ++i;
    } else if (!dosName.empty() && IsSeparator(dosName[0])) {
        path.push_back('/');
        while (i < dosName.size() && IsSeparator(dosName[i])) ++i;
    }
    bool lookUp = true;  // false once a component was not found at all
    while (i < dosName.size()) {
        std::size_t j = i;
        while (j < dosName.size() && !IsSeparator(dosName[j])) ++j;
        const std::string_view component = dosName.substr(i, j - i);
        const std::string dir = path;
        std::string host = Cp437ToUtf8(component);
        // "." and ".." go to the host unchanged, since the host resolves them itself.
        if (lookUp && component != "." && component != "..") {
            struct stat st {};
            const std::string exact = dir + host;
            // lstat, so a symbolic link counts as present even when its target is missing.
            if (::lstat(exact.c_str(), &st) != 0) {
                std::string best;
                bool found = false;
                ForEachEntry(dir, [&](std::string_view entry) {
                    // When several entries differ only in case, the byte-wise smallest host name
                    // wins, so the choice does not depend on readdir order.
                    if (SameNameIgnoringCase(Utf8ToCp437(entry), component) && (!found || entry < best)) {
                        best = std::string(entry);
                        found = true;
                    }
                });
                if (found)
                    host = best;
                else
                    lookUp = false;
            }
        }
        path += host;
        // Keep the separators that follow, collapsed to one.
        if (j < dosName.size()) path += '/';
        while (j < dosName.size() && IsSeparator(dosName[j])) ++j;
        i = j;
    }
    return path;
}

std::string HostDirectoryOf(const std::string& hostPath)
{
    // Everything up to and including the last '/', or empty when there is none: "/a/b" gives
    // "/a/".
    const auto slash = hostPath.rfind('/');
    return slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
}

// Follows a chain of symbolic links for up to 40 hops, resolving each relative target against the
// link's own directory. It returns the last path reached, which need not exist. On failure it
// returns the path it was given, with error set to readlink's errno, or to ELOOP after 40 hops.
std::string FollowLinks(const std::string& hostPath, int& error)
{
    error = 0;
    std::string path = hostPath;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // One byte more than the size lstat reports, or 256 when that size is 0.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return hostPath;
        }
        link.resize(static_cast<std::size_t>(n));
        path = !link.empty() && link[0] == '/' ? link : HostDirectoryOf(path) + link;
    }
    error = ELOOP;
    return hostPath;
}

// As in DOS, a pattern ending in ".*" also matches a name without a dot, so "*.*" takes "readme".
bool DosWildcardMatch(std::string_view pattern, std::string_view name)
{
    if (GlobMatch(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// Host names beginning with '.' are skipped and names over 255 bytes are passed over; matching is
// done on CP437 names. stat follows links, so a link to a regular file is listed too.
std::vector<std::string> FindDosFiles(std::string_view dosDirectory, std::string_view pattern)
{
    std::string dir = HostPath(dosDirectory);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::vector<std::string> found;
    ForEachEntry(dir, [&](std::string_view entry) {
        if (entry.empty() || entry[0] == '.') return;
        const std::string name = Utf8ToCp437(entry);
        if (name.size() > 255 || !DosWildcardMatch(pattern, name)) return;
        struct stat st {};
        const std::string full = dir + std::string(entry);
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        found.push_back(name);
    });
    std::sort(found.begin(), found.end());  // std::string compares its bytes as unsigned
    return found;
}

// --- DosFile ---

DosFile::~DosFile()
{
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so only one of the two objects closes the descriptor.
DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept
{
    if (this != &other) {
        // The self-assignment check keeps the object from closing its own descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

namespace {

// Why a file of this type is not read: 0 for a regular file, EISDIR for a
// directory, ENXIO for anything else (a named pipe, a device, a socket).
int NotARegularFile(mode_t mode)
{
    if (S_ISREG(mode)) return 0;
    return S_ISDIR(mode) ? EISDIR : ENXIO;
}

}  // namespace

// Returns 0 or an errno value. Any file already held is closed first, even when the new open
// fails.
int DosFile::OpenRead(const std::string& hostPath)
{
    Close();
    // Only a regular file is read. A named pipe would hang the open or the
    // first read, a device such as /dev/zero would be read for ever, and
    // opening one can have effects of its own: so the type is checked before
    // the open, which does not block either, and again on what was opened.
    struct stat st {};
    // A failing stat is not reported here; the open that follows gives its error.
    if (::stat(hostPath.c_str(), &st) == 0) {
        if (const int err = NotARegularFile(st.st_mode); err != 0) return err;
    }
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    int err = ::fstat(fd, &st) != 0 ? errno : NotARegularFile(st.st_mode);
    if (err == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        // O_NONBLOCK served only the open; clearing it makes later reads block as usual, and a
        // failure to clear it closes the file.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    fd_ = fd;
    return 0;
}

// Takes over fd and closes whatever was held before.
void DosFile::Adopt(int fd)
{
    Close();
    fd_ = fd;
}

// fd_ is set to -1 before the close, so a failing close is never tried again; the result is 0 or
// errno.
int DosFile::Close()
{
    if (fd_ < 0) return 0;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

// --- LineReader ---

namespace {

constexpr std::size_t ReadBufferSize = 1 << 16;
constexpr char CtrlZ = 26;

// Bytes of v that are zero get their high bit set; the lowest such byte is
// always a true zero (higher ones may be false alarms after it).
constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t Highs = 0x8080808080808080u;
inline std::uint64_t ZeroBytes(std::uint64_t v)
{
    return (v - Ones) & ~v & Highs;
}

// The first CR, LF or Ctrl-Z from p on, or end; sixteen bytes at a step
// where SSE2 is there, else eight.
inline const char* FindTerminator(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8(CtrlZ);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eof));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first terminator.
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    // The word scan relies on the first byte in memory being the lowest in the word; other byte
    // orders fall through to the byte loop.
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t hits =
                ZeroBytes(w ^ (Ones * '\r')) | ZeroBytes(w ^ (Ones * '\n')) | ZeroBytes(w ^ (Ones * CtrlZ));
            if (hits != 0) return p + (std::countr_zero(hits) >> 3);
            p += 8;
        }
    }
    // The remaining tail of fewer than eight bytes, or every byte when the word scan is skipped.
    for (; p != end; ++p) {
        const char c = *p;
        if (c == '\r' || c == '\n' || c == CtrlZ) return p;
    }
    return end;
}

}  // namespace

// Uses the file's descriptor and a 64 KiB buffer; the buffer starts empty, so the first ReadLine
// calls Fill.
LineReader::LineReader(const DosFile& file)
    : fd_(file.Fd()), buffer_(new char[ReadBufferSize])
{
    pos_ = end_ = buffer_.get();
}

// Lines come straight from the given bytes, without a buffer of its own.
LineReader::LineReader(std::string_view bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

// Replaces the buffer's contents, so it is called only once every byte has been used. It returns
// false at end of file, retries a read cut short by a signal, and passes any other error to
// RunError.
bool LineReader::Fill()
{
    if (fd_ < 0) return false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get(), ReadBufferSize);
        if (n > 0) {
            pos_ = buffer_.get();
            end_ = pos_ + n;
            return true;
        }
        if (n == 0) return false;
        if (errno != EINTR) RunError(errno);
    }
}

// LF counts a line and Ctrl-Z ends the file. A CR swallows an LF right after it; when the CR is
// the buffer's last byte, skipLf_ leaves that check to the next ReadLine.
void LineReader::Consume(const char* terminator)
{
    pos_ = terminator + 1;
    if (*terminator == '\n') {
        ++lfSeen_;
    } else if (*terminator == CtrlZ) {
        atEnd_ = true;
        ctrlZ_ = true;
    } else if (*terminator == '\r') {
        if (pos_ != end_) {
            if (*pos_ == '\n') {
                ++pos_;
                ++lfSeen_;
            }
        } else {
            skipLf_ = true;
        }
    }
}

// Counts every byte cut off past MaxLine and keeps only the first CutShown of them in cutStart_.
void LineReader::NoteCut(const char* from, std::size_t n)
{
    if (cut_ < CutShown) std::memcpy(cutStart_ + cut_, from, std::min(n, CutShown - cut_));
    cut_ += n;
}

// True after a Ctrl-Z when some byte other than Ctrl-Z follows it, reading on as far as needed;
// the run of Ctrl-Z bytes is used up.
bool LineReader::TextAfterCtrlZ()
{
    if (!ctrlZ_) return false;
    for (;;) {
        for (; pos_ != end_; ++pos_)
            if (*pos_ != CtrlZ) return true;
        if (!Fill()) return false;
    }
}

bool LineReader::ReadLine(std::string_view& line)
{
    if (atEnd_) return false;
    if (pos_ == end_ && !Fill()) {
        atEnd_ = true;
        return false;
    }
    if (skipLf_) {
        skipLf_ = false;
        if (*pos_ == '\n') ++lfSeen_;
        // If the LF left over from a CR LF split across buffers is the last byte of the file, no
        // further line is given: "a\r\n" yields just "a".
        if (*pos_ == '\n' && ++pos_ == end_ && !Fill()) {
            atEnd_ = true;
            return false;
        }
    }
    lineNumber_ = lfSeen_ + 1;
    if (*pos_ == CtrlZ) {  // the end of the file, not an empty line
        atEnd_ = true;
        ctrlZ_ = true;
        ctrlZLine_ = true;
        ++pos_;
        return false;
    }
    // Counts only the cut of this line.
    cut_ = 0;
    // Most lines lie wholly in the buffer.
    const char* start = pos_;
    const char* t = FindTerminator(start, end_);
    if (t != end_) {
        const auto whole = static_cast<std::size_t>(t - start);
        // A 300-byte line gives its first 255 bytes; the other 45 are noted as cut but are still
        // read past, so the next line starts after the terminator.
        if (whole > MaxLine) NoteCut(start + MaxLine, whole - MaxLine);
        line = std::string_view(start, std::min(whole, MaxLine));
        Consume(t);
        return true;
    }
    // The line goes on past the buffer: gather its first 255 bytes.
    const auto here = static_cast<std::size_t>(end_ - start);
    std::size_t len = std::min(here, MaxLine);
    std::memcpy(line_, start, len);
    if (here > MaxLine) NoteCut(start + MaxLine, here - MaxLine);
    for (;;) {
        // A last line with no terminator is still returned; the next call returns false.
        if (!Fill()) {
            atEnd_ = true;
            line = std::string_view(line_, len);
            return true;
        }
        t = FindTerminator(pos_, end_);
        const auto piece = static_cast<std::size_t>(t - pos_);
        // Once line_ is full, take is 0 and everything else up to the terminator is counted as
        // cut.
        const std::size_t take = std::min(piece, MaxLine - len);
        std::memcpy(line_ + len, pos_, take);
        len += take;
        if (piece > take) NoteCut(pos_ + take, piece - take);
        if (t != end_) {
            Consume(t);
            line = std::string_view(line_, len);
            return true;
        }
        // No terminator in this buffer, so all of it is used up and the next Fill replaces it.
        pos_ = end_;
    }
}
