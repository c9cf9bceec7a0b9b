// --check against what a save really does: for every sample file (the demo,
// the test data, the reader's fuzz corpus) and a few files of edge cases,
// the lines --check names are exactly the lines that change when the file
// is saved and read again.
//
// "A line changes" is decided here without a second parser, from what the
// reader's listener tells about the original reading, the file the save
// writes, and the settings the next load makes of it:
//
// - A line the reader took otherwise than written (an unknown key, a value
//   cut or read as another value, a piece that matches nothing, an entry
//   that does not fit, text after the end-of-file mark...) changes.
// - A line that sets nothing (no "=", or cut at 255 characters) changes
//   unless it is blank or the saved file holds it as it stands: the
//   writer's own boxes, and the recycle_bin line of 256 characters whose one
//   cut character is the backslash the load puts back.
// - Otherwise each field the line set must hold, after the next load, the
//   value the line gave it: the field of the same entry, entries matched in
//   order leaving out those a save does not write (an entry without its
//   path, extension or name). A line of an entry that is not written
//   changes. So a value set again differently by a later line changes, a
//   value that a later line repeats does not; a recycle_bin that a save
//   gives a backslash changes, and so does a field the next load reads back
//   otherwise (a cut nuke_action, a merged file type).
//
// Findings about kept lines (a control character in a value) are not part
// of the comparison: they are told although a save keeps the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/config_check.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "shell/verbs.h"
#include "tests/unit/config_test_support.h"

namespace {

namespace fs = std::filesystem;
using config_test::CrLf;
using config_test::ReadFile;
using config_test::WriteFile;

const fs::path Source = ZAZIZE_SOURCE_DIR;

struct LineFate {
    std::vector<std::pair<const void*, std::string>> sets;
    bool takenOtherwise = false;  // a decision of the reader about the line as written
    bool setsNothing = false;     // no setting on the line, or cut at 255
};

std::map<std::size_t, LineFate> HearReading(std::unique_ptr<SettingsRecord>& read)
{
    std::map<std::size_t, LineFate> fates;
    const ReadListener listener = [&fates](const ReadNote& n) {
        LineFate& f = fates[n.line];
        switch (n.kind) {
        case ReadNote::Kind::Set: f.sets.emplace_back(n.field, std::string(n.text)); break;
        case ReadNote::Kind::NotASetting:
        case ReadNote::Kind::LineCut: f.setsNothing = true; break;
        default: f.takenOtherwise = true; break;
        }
    };
    ResetSettings();
    LoadConfig(&listener);
    read = std::make_unique<SettingsRecord>(Settings);
    return fates;
}

// The lines of a file as grep -n numbers them, without their line ends.
std::vector<std::string> LfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

template <typename T, std::size_t Cap>
bool MapEntry(const void* field, FixedList<T, Cap>& list, const FixedList<T, Cap>& before,
              const FixedList<T, Cap>& after, const void*& mapped, bool (*written)(const T&))
{
    const char* first = reinterpret_cast<const char*>(list.begin());
    const char* p = static_cast<const char*>(field);
    if (p < first || p >= first + Cap * sizeof(T)) return false;
    const auto index = static_cast<std::size_t>(p - first) / sizeof(T);
    const auto inner = static_cast<std::size_t>(p - first) % sizeof(T);
    mapped = nullptr;
    if (index >= before.Count() || !written(before.begin()[index])) return true;
    std::size_t rank = 0;
    for (std::size_t i = 0; i <= index; ++i)
        if (written(before.begin()[i])) ++rank;
    if (rank > after.Count()) return true;
    mapped = first + (rank - 1) * sizeof(T) + inner;
    return true;
}

// The field of Settings that stands, after the next load, where the field
// stood after the first reading; nullptr when its entry is not written.
const void* FieldAfterNextLoad(const void* field, const SettingsRecord& before, const SettingsRecord& after)
{
    const void* mapped = nullptr;
    if (MapEntry(field, Settings.DirFiles, before.DirFiles, after.DirFiles, mapped,
                 +[](const DirFile& d) { return !d.path.Empty(); }) ||
        MapEntry(field, Settings.FileTypes, before.FileTypes, after.FileTypes, mapped,
                 +[](const FileType& t) { return !t.extension.Empty(); }) ||
        MapEntry(field, Settings.NukeMethods, before.NukeMethods, after.NukeMethods, mapped,
                 +[](const NukeMethod& m) { return !m.name.Empty(); }))
        return mapped;
    return field;  // a global
}

std::set<std::size_t> LinesThatChange(const std::string& bytes)
{
    config_test::TempCwd dir;
    WriteFile("kor.cfg", bytes);
    std::unique_ptr<SettingsRecord> first;
    const std::map<std::size_t, LineFate> fates = HearReading(first);
    WriteConfigFile();
    const std::vector<std::string> savedLines = LfLines(ReadFile("kor.cfg"));
    const std::set<std::string> saved(savedLines.begin(), savedLines.end());
    ResetSettings();
    LoadConfig();
    const auto next = std::make_unique<SettingsRecord>(Settings);
    const std::vector<std::string> original = LfLines(bytes);

    std::set<std::size_t> changed;
    for (const auto& [line, fate] : fates) {
        bool changes = fate.takenOtherwise;
        if (!changes && fate.setsNothing) {
            const std::string& raw = original.at(line - 1);
            const bool blank = raw.find_first_not_of(" \t") == std::string::npos;
            changes = !blank && saved.count(raw) == 0;
            if (!changes) continue;
        }
        for (const auto& [field, value] : fate.sets) {
            if (changes) break;
            const void* after = FieldAfterNextLoad(field, *first, *next);
            std::string now;
            changes = after == nullptr || !FieldValue(*next, after, now) || now != value;
        }
        if (changes) changed.insert(line);
    }
    return changed;
}

std::set<std::size_t> LinesCheckNames(const std::string& bytes)
{
    config_test::TempCwd dir;
    WriteFile("kor.cfg", bytes);
    std::set<std::size_t> named;
    CheckConfig([&named](const Finding& f) {
        if (!f.kept) named.insert(f.line);
    });
    return named;
}

// The samples (the demo, the test data, the fuzz corpus of the reader) and
// files of edge cases.
std::vector<std::pair<std::string, std::string>> SampleAndEdgeFiles()
{
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<fs::path> paths = {Source / "examples/demo/kor.cfg", Source / "tests/data/full.kor.cfg",
                                   Source / "tests/data/presets.kor.cfg"};
    for (const auto& e : fs::directory_iterator(Source / "tests/fuzz/corpus_config")) paths.push_back(e.path());
    for (const fs::path& p : paths) files.emplace_back(p.filename().string(), ReadFile(p));

    const std::string r243(243, 'r');
    const std::string edges[] = {
        CrLf({"nuke_name=X", "nuke_action=erase", "nuke_action=moveto c:\\y", "nuke_action=dizit,dizit"}),
        CrLf({"nuke_name=X", "nuke_action=moveto c:\\" + std::string(200, 'm') + ",notify_user",
              "nuke_action=external " + std::string(60, 'x'), "nuke_action=notify_user", "nuke_name=Y",
              "nuke_action=moveto a,moveto b,erase"}),
        CrLf({"recycle_bin=" + r243, "recycle_bin=" + r243 + "\\"}),
        CrLf({"recycle_bin=" + r243 + "\\", "tempdir=A", "tempdir=B", "tempdir=A", "TEMPDIR = A "}),
        CrLf({"recycle_bin=c:\\kor\\recycle", "zip.define=0,PK", "zip.desc=5,0", "zip.desc=5,0", "arj.define=4,",
              "arj.desc=,0", "lzh.define=1,LH", "lzh.desc=2,-3"}),
        CrLf({"a\x90.define=0,PK", "a\x90.name=One", "a\x90.view.dos=v", "a\x82.define=1,XX", "a\x82.name=Two",
              "a\x82.predesc=p", "\x90.define=", "\x90.name=alone"}),
        CrLf({".define=0,PK", ".name=Foo", "nuke_name=", "nuke_action=erase", "nuke_lookfor=q", "dirfile=",
              "dirfile=C:\\BBS\\FILEDIRG.1", "dirfile=c:\\bbs\\filedirg.1", "zip.define=0,PK", "zip.define=1,ZZ",
              "zip.name=z"}),
        "tempdir=a\r\r\nfrob=1\r\nlogfile=b\rbad=2\r\nuse4dos=yes\r\n  \r\n\r\nnote\ntempdir=x\x1a" "after\r\n",
        CrLf({"tempdir=/a\x1b]0;x\x07" "b", "logfile=a\tb", "loglevel=basics, nukehow,erasefiles"}),
    };
    for (const std::string& e : edges) files.emplace_back("edge " + e.substr(0, 30), e);
    // More lines than the box shows, a recycle_bin line cut harmlessly
    // after them, and a value set twice (the second reading).
    std::string many;
    for (int i = 0; i < 12; ++i) many += "junk" + std::to_string(i) + "=1\r\nnote " + std::to_string(i) + "\r\n";
    files.emplace_back("many", many + CrLf({"recycle_bin=" + r243 + "\\", "tempdir=a", "tempdir=b"}));
    return files;
}

}  // namespace

TEST(CheckProperty, NamedLinesAreExactlyTheLinesASaveChanges)
{
    const auto files = SampleAndEdgeFiles();

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::set<std::size_t> changed = LinesThatChange(bytes);
        const std::set<std::size_t> named = LinesCheckNames(bytes);
        EXPECT_EQ(std::vector<std::size_t>(named.begin(), named.end()),
                  std::vector<std::size_t>(changed.begin(), changed.end()))
            << "--check names the first list, a save changes the second";
    }
}

// The start-up box tells what --check tells: as many lines, and the first
// of its findings, whether one reading was enough or a second was needed.
TEST(CheckProperty, TheStartUpBoxCountsTheLinesCheckNames)
{
    for (const auto& [name, bytes] : SampleAndEdgeFiles()) {
        SCOPED_TRACE(name);
        config_test::TempCwd dir;
        WriteFile("kor.cfg", bytes);
        std::vector<Finding> told;
        std::set<std::size_t> lines;
        CheckConfig([&](const Finding& f) {
            if (f.kept) return;
            told.push_back(f);
            lines.insert(f.line);
        });
        ResetSettings();
        FindingsHead head;
        ASSERT_TRUE(LoadConfigFinding(head));
        EXPECT_EQ(head.lines, lines.size());
        ASSERT_EQ(head.first.size(), std::min(told.size(), head.wanted));
        for (std::size_t i = 0; i < head.first.size(); ++i) {
            EXPECT_EQ(head.first[i].line, told[i].line);
            EXPECT_EQ(head.first[i].message, told[i].message);
        }
    }
}
