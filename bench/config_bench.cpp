// The configuration store: loading and writing a kor.cfg whose lists are all
// full, loading a 50 MB file of mixed valid and junk lines, and as the
// reference for the latter a plain loop that only splits the same bytes into
// lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "config/config_check.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory with full/kor.cfg and large/kor.cfg, made once.
struct Scratch {
    fs::path root;
    fs::path full;
    fs::path large;
    fs::path save;
    std::string largeBytes;

    Scratch()
    {
        // mkdtemp fills the six X's of templ in place and returns it, so root names the directory
        // it has just made; the three subdirectories below hang off it.
        char templ[] = "/tmp/zazize-bench-XXXXXX";
        root = ::mkdtemp(templ);
        full = root / "full";
        large = root / "large";
        save = root / "save";
        fs::create_directories(full);
        fs::create_directories(large);
        fs::create_directories(save);
        // FillEverything leaves the filled lists in the global Settings; they are composed into
        // full/kor.cfg, and ResetSettings afterwards puts the global back at its defaults so each
        // benchmark starts from what it sets up itself.
        FillEverything();
        SettingsRecord copy = Settings;
        Write(full / "kor.cfg", ComposeConfig(copy));
        // 50u << 20 is 52,428,800 bytes; LargeFile can overshoot by one line and its ending, so
        // the exact bytes are kept in largeBytes and the throughput figures use their size.
        largeBytes = LargeFile(50u << 20);
        Write(large / "kor.cfg", largeBytes);
        ResetSettings();
    }
    ~Scratch()
    {
        std::error_code ec;
        // The benchmarks change into subdirectories of root, so the process leaves them before
        // removing the tree; the error_code overloads keep the destructor from throwing.
        fs::current_path("/", ec);
        fs::remove_all(root, ec);
    }

    static void Write(const fs::path& p, const std::string& bytes)
    {
        // Binary mode writes every \r and \n exactly as composed.
        std::ofstream f(p, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Returns the number, a dash, then c up to n characters: Text('d', 50, 12) is "12-" followed
    // by 47 'd'. The number keeps entries of one list distinct; an n shorter than the prefix cuts
    // it.
    static std::string Text(char c, std::size_t n, int i)
    {
        std::string s = std::to_string(i) + "-";
        s.resize(n, c);
        return s;
    }

    // Every list full, every field of every entry at its capacity (within
    // what one line of the file carries).
    static void FillEverything()
    {
        // Resetting first empties the lists, so each Add below appends to an empty list and the
        // counts are exactly 50, 30 and 50.
        ResetSettings();
        SettingsRecord& s = Settings;
        for (auto* t : {&s.tempdir, &s.bueddir, &s.logfile, &s.userfile, &s.nuke_msg_file, &s.colorfile,
                        &s.commentfile})
            *t = Text('p', 200, 0);
        // 199 characters and a trailing backslash, 200 in all like the paths above.
        s.recycle_bin = Text('r', 199, 0) + "\\";
        s.redirect_ext = "abcdefghij";
        s.bbbsregnum = 65535;
        s.bbbs333 = s.bbbs333_10 = s.strip_hi_diz = s.strip_crlf_diz = s.strip_multi_space = true;
        s.use4dos = s.show_ext_output = s.use_area_description = true;
        s.loglevel.Bits = NamedLogBits;
        for (int i = 0; i < 50; ++i) s.DirFiles.Add()->path = Text('d', 50, i);
        for (int i = 0; i < 30; ++i) {
            NukeMethod* m = s.NukeMethods.Add();
            m->name = Text('N', 200, i);
            m->notify_user_file = Text('u', 200, i);
            m->notify_sysop_file = Text('s', 200, i);
            m->add_to_description = Text('a', 200, i);
            m->lookfor = Text('l', 200, i);
            m->moveto = Text('m', 60, i);
            m->external = Text('x', 60, i);
            m->dizit = m->notify_user = m->notify_sysop = true;
            m->remove_credits = 65535;
            m->give_credits = 65535;
        }
        for (int i = 0; i < 50; ++i) {
            FileType* t = s.FileTypes.Add();
            // Two letters from i, then X: i = 0 gives "AAX", i = 27 gives "BBX"; i / 26 is 0 or 1
            // below 50, so all 50 extensions differ.
            t->extension = std::string(1, static_cast<char>('A' + i / 26)) + static_cast<char>('A' + i % 26) + "X";
            t->name = Text('n', 25, i);
            t->recognition_offset = "12";
            t->recognition_bytes = Text('b', 20, i);
            for (auto* c : {&t->edit_os2, &t->edit_dos, &t->view_os2, &t->view_dos, &t->expand_os2, &t->expand_dos,
                            &t->archive_os2, &t->archive_dos, &t->comment_os2, &t->comment_dos})
                *c = Text('c', 90, i);
            t->desc_offset = "34";
            t->desc_length = 2147483647;
            t->predesc = Text('q', 25, i);
        }
    }

    // Lines of every kind the reader meets, valid and junk, to the size.
    static std::string LargeFile(std::size_t size)
    {
        const char* lines[] = {
            "tempdir=c:\\temp\\work",
            "DIRFILE = C:\\BBBS\\FILEDIRG.1",
            "loglevel=nukewhich, basics,readdesc,erasefiles",
            "nuke_name=Bad upload",
            "nuke_action=moveto c:\\NUKED,erase,dizit,remove_credits 2,external scan.bat,",
            "nuke_lookfor=[BAD]",
            "zip.define=0,PK",
            "zip.expand.dos=pkunzip -o -) %1 %2",
            "ZIP.NAME=PKZip archive",
            "zip.desc=1,45",
            "bbbsregnum=$FFFF",
            "mode50=FALSE",
            "use_area_description=TRUE",
            "  :  dirfile and tmpdir HAVE to be there to make KOR work                :",
            "",
            "this line has no equals sign and means nothing at all",
            "unknown_key=some value that nobody reads",
            "a.b.c.d=junk with dots",
            "=value without a key",
            "          ",
            "\x8E\x99\xB0\xB1 high bytes = \xDB\xDB\xDB",
        };
        const std::string longLine(300, '#');
        // A fixed seed makes the same 50 MB on every run.
        std::mt19937 rng(12345);
        std::string out;
        // One pass adds at most 300 + 2 bytes, so the string never outgrows this reservation.
        out.reserve(size + 400);
        while (out.size() < size) {
            // There are 21 fixed lines; a pick equal to their count chooses the 300-character
            // line, so each kind comes with probability 1/22.
            const std::size_t pick = rng() % (std::size(lines) + 1);
            out += pick == std::size(lines) ? std::string_view(longLine) : std::string_view(lines[pick]);
            // One ending in eight is a lone CR, one a lone LF, the other six CR LF.
            switch (rng() % 8) {
            case 0: out += '\r'; break;
            case 1: out += '\n'; break;
            default: out += "\r\n"; break;
            }
        }
        return out;
    }
};

Scratch& TheScratch()
{
    // Built on the first call, outside any timed loop, and removed at exit, so the files are
    // generated once for all benchmarks.
    static Scratch s;
    return s;
}

void BM_LoadConfigFull(benchmark::State& state)
{
    Scratch& s = TheScratch();
    fs::current_path(s.full);
    // The file is measured by its relative name, so this must follow the change into full.
    const auto bytes = fs::file_size("kor.cfg");
    for (auto _ : state) {
        // The reset is kept out of the timing here, unlike in the large benchmarks.
        state.PauseTiming();
        ResetSettings();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LoadConfig());
    }
    // After the loop Settings holds the last load; the expected counts are those FillEverything
    // put into the file.
    if (Settings.NukeMethods.Count() != 30 || Settings.FileTypes.Count() != 50 || Settings.DirFiles.Count() != 50)
        state.SkipWithError("the full file did not fill the lists");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoadConfigFull);

// The writing part of SaveConfig: compose, write a new file, sync, rename.
void BM_SaveConfigFull(benchmark::State& state)
{
    Scratch& s = TheScratch();
    // WriteConfigFile writes from the global Settings, so they are filled before the loop; each
    // iteration replaces save/kor.cfg.
    Scratch::FillEverything();
    fs::current_path(s.save);
    for (auto _ : state) WriteConfigFile();
    // The size of the file left by the last iteration, the same each time since Settings does not
    // change.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size("kor.cfg")));
}
BENCHMARK(BM_SaveConfigFull)->Unit(benchmark::kMicrosecond);

// The text alone, without the disk.
void BM_ComposeConfigFull(benchmark::State& state)
{
    Scratch::FillEverything();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = ComposeConfig(Settings);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ComposeConfigFull);

void BM_LoadConfigLarge(benchmark::State& state)
{
    Scratch& s = TheScratch();
    fs::current_path(s.large);
    for (auto _ : state) {
        // Here the reset is timed together with the load.
        ResetSettings();
        benchmark::DoNotOptimize(LoadConfig());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.largeBytes.size()));
}
BENCHMARK(BM_LoadConfigLarge)->Unit(benchmark::kMillisecond);

// The screen's start: the same load, finding on the way what a save would
// drop or change of the file, for the box it shows.
void BM_LoadConfigFindingLarge(benchmark::State& state)
{
    Scratch& s = TheScratch();
    fs::current_path(s.large);
    std::size_t lines = 0;
    for (auto _ : state) {
        ResetSettings();
        // A fresh head per iteration; lines keeps only the last iteration's count, which the check
        // after the loop uses.
        FindingsHead head;
        benchmark::DoNotOptimize(LoadConfigFinding(head));
        lines = head.lines;
    }
    if (lines == 0) state.SkipWithError("the large file should have lines a save changes");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.largeBytes.size()));
}
BENCHMARK(BM_LoadConfigFindingLarge)->Unit(benchmark::kMillisecond);

// --check's two readings of the same file, each finding formatted.
void BM_CheckLarge(benchmark::State& state)
{
    Scratch& s = TheScratch();
    fs::current_path(s.large);
    std::size_t found = 0;
    for (auto _ : state) {
        ResetSettings();
        // Summing the message lengths uses every formatted finding, so the formatting cannot be
        // dropped.
        found = 0;
        CheckReading([](const ReadListener* listener) { LoadConfig(listener); },
                     [&found](const Finding& f) { found += f.message.size(); });
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.largeBytes.size()));
}
BENCHMARK(BM_CheckLarge)->Unit(benchmark::kMillisecond);

// The reference: the same 50 MB, already in memory, only split into lines
// (CR or LF ends one) with a plain loop.
void BM_SplitLinesLarge(benchmark::State& state)
{
    Scratch& s = TheScratch();
    const std::string& bytes = s.largeBytes;
    for (auto _ : state) {
        std::size_t lines = 0, chars = 0;
        const char* start = bytes.data();
        const char* end = bytes.data() + bytes.size();
        for (const char* p = start; p != end; ++p) {
            if (*p == '\r' || *p == '\n') {
                ++lines;
                chars += static_cast<std::size_t>(p - start);
                start = p + 1;
            }
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(chars);
    }
    // Counted over the same byte total as the large loads, so the rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SplitLinesLarge)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
