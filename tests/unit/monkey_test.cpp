// The whole program in-process under long runs of random keys: it must never
// crash, never store more than a field or a list holds, and end only through
// the closing screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "config/settings.h"
#include "platform/program_exit.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

std::vector<int> RandomKeys(std::mt19937& rng, std::size_t n)
{
    // Weighted towards the keys the screens use, with typed text, control
    // codes and high code page bytes among them.
    static const int keys[] = {KeyCode::Up,    KeyCode::Down, KeyCode::Left, KeyCode::Right, KeyCode::Home,
                               KeyCode::End,   KeyCode::PgUp, KeyCode::PgDn, KeyCode::Ins,   KeyCode::Del,
                               KeyCode::F10,   KeyCode::Enter, KeyCode::Esc, KeyCode::Space, 8,
                               25,             9,             'a',           'A',           'x',
                               '\\',           '.',           '0',           '9',           0x82,
                               0xE1,           1,             127,           6100 /* F3 */};
    std::vector<int> v;
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back(keys[rng() % std::size(keys)]);
    }
    return v;
}

template <typename S>
void ExpectFits(const S& s)
{
    EXPECT_LE(s.Length(), S::Capacity);
}

}  // namespace

TEST(Monkey, RandomKeysNeverBreakTheProgram)
{
    std::mt19937 rng(20261212);
    int ended = 0;
    for (int run = 0; run < 150; ++run) {
        TempWorkDir dir;
        HeadlessScreen screen;
        TypistHost typist(RandomKeys(rng, 400));
        InstallHost(&typist);
        bool closed = false;
        try {
            RunZazIze();
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.code, 0);
            closed = true;
        } catch (const KeyScriptEnded&) {
        }
        ended += closed;
        EXPECT_LE(Settings.DirFiles.Count(), 50);
        EXPECT_LE(Settings.FileTypes.Count(), 50);
        EXPECT_LE(Settings.NukeMethods.Count(), 30);
        for (const DirFile& d : Settings.DirFiles) ExpectFits(d.path);
        for (const FileType& t : Settings.FileTypes) {
            ExpectFits(t.name);
            ExpectFits(t.extension);
            ExpectFits(t.archive_dos);
        }
        ExpectFits(Settings.redirect_ext);
        if (closed && std::filesystem::exists("kor.cfg")) {
            // A saved file never holds a NUL.
            std::ifstream in("kor.cfg", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find('\0'), std::string::npos);
        }
        if (HasFailure()) {
            ADD_FAILURE() << "run " << run;
            return;
        }
    }
    EXPECT_GT(ended, 0) << "some runs should reach the closing screen";
}
