// Feeds arbitrary bytes to the migration's reader as BBBS's external.bbb,
// over a configuration that already holds some file types. Checks that no
// list grows beyond its capacity, no text beyond its field's, and that the
// counts agree with what the list gained.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "migrate/migrate.h"

namespace {

// The BBBS directory of the fuzzer: a fresh directory under /dev/shm when
// there is one, else under /tmp.
const std::string& Directory()
{
    static const std::string dir = [] {
        std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zazize-fuzz-XXXXXX" : "/tmp/zazize-fuzz-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) __builtin_trap();
        return tmpl + "/";
    }();
    return dir;
}

template <typename S>
void CheckText(const S& s)
{
    if (s.Length() > S::Capacity) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = Directory() + "external.bbb";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
        std::fclose(f);
    } else {
        __builtin_trap();
    }

    ResetSettings();
    // Two existing types, one of them a full list's worth of neighbours when
    // the input asks for it (first byte odd), so the capacity paths run too.
    Settings.FileTypes.Add()->extension = "ZIP";
    Settings.FileTypes.Add()->extension = "ARJ";
    if (size > 0 && (data[0] & 1) != 0)
        while (!Settings.FileTypes.Full()) Settings.FileTypes.Add()->extension = "X";
    const int before = Settings.FileTypes.Count();

    BbbsPath = Directory();
    ArchiversNew = ArchiversUpdated = 0;
    ReadExternalBbb();

    if (Settings.FileTypes.Count() > FileTypeList::Capacity) __builtin_trap();
    if (Settings.FileTypes.Count() - before != ArchiversNew) __builtin_trap();
    if (ArchiversNew + ArchiversUpdated > MaxArchivers) __builtin_trap();
    for (const FileType& t : Settings.FileTypes) {
        CheckText(t.name);
        CheckText(t.extension);
        CheckText(t.recognition_offset);
        CheckText(t.recognition_bytes);
        CheckText(t.archive_dos);
        CheckText(t.archive_os2);
        CheckText(t.expand_dos);
        CheckText(t.expand_os2);
    }
    return 0;
}
