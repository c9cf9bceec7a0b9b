// Saving then loading gives the same configuration back, for configurations
// within what the file can carry: values without outer spaces or line-end
// bytes and with lines of at most 255 characters, lower-case one-word moveto
// and external, lower-case dirfiles, unique plain extensions, moveto and
// erase not both set, offsets only beside bytes and lengths, no empty entries.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "config/text_routines.h"
#include "config_test_support.h"
#include "screen/file_names.h"

namespace {

using config_test::ExpectSameSettings;

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    bool Coin() { return Below(2) == 1; }

    // A value that survives the reader: no CR, LF or Ctrl-Z, no spaces at
    // either end; from length 1 to max (or empty now and then).
    std::string Text(std::size_t max, bool mayBeEmpty = true, std::string_view avoid = "")
    {
        if (mayBeEmpty && Below(5) == 0) return {};
        const std::size_t len = 1 + static_cast<std::size_t>(Below(static_cast<int>(std::min<std::size_t>(max, 60)))) ;
        std::string s;
        while (s.size() < len) {
            char c;
            switch (Below(4)) {
            case 0: c = static_cast<char>(Below(256)); break;  // any byte
            case 1: c = ' '; break;
            default: c = static_cast<char>('a' + Below(26)); break;
            }
            if (c == '\r' || c == '\n' || c == 26 || avoid.find(c) != std::string_view::npos) continue;
            s += c;
        }
        if (Below(10) == 0) s.resize(max, 'L');  // sometimes right at the limit
        s.front() = s.front() == ' ' ? 'F' : s.front();
        s.back() = s.back() == ' ' ? 'B' : s.back();
        return s;
    }
    // A single lower-case word without commas.
    std::string Word(std::size_t max)
    {
        std::string s = Text(max, true, " ,");
        return LowerCaseAscii(s).Str();
    }

private:
    std::mt19937 rng_;
};

// The longest value a key's line can hold.
constexpr std::size_t Fit(std::string_view key, std::size_t capacity)
{
    return std::min(capacity, 255 - key.size() - 1);
}

std::unique_ptr<SettingsRecord> Generate(unsigned seed)
{
    Generator g(seed);
    auto s = std::make_unique<SettingsRecord>();
    s->tempdir = g.Text(Fit("tempdir", 255));
    s->bueddir = g.Text(Fit("bueddir", 255));
    s->logfile = g.Text(Fit("logfile", 255));
    s->userfile = g.Text(Fit("userfile", 255));
    s->nuke_msg_file = g.Text(Fit("nuke_msg_file", 255));
    s->colorfile = g.Text(Fit("colorfile", 255));
    s->commentfile = g.Text(Fit("commentfile", 255));
    s->redirect_ext = g.Text(10);
    std::string bin = g.Text(Fit("recycle_bin", 255) - 1);
    if (!bin.empty()) bin += '\\';
    s->recycle_bin = bin;
    s->bbbsregnum = static_cast<std::uint16_t>(g.Below(65536));
    s->bbbs333 = g.Coin();
    s->bbbs333_10 = g.Coin();
    s->strip_hi_diz = g.Coin();
    s->strip_crlf_diz = g.Coin();
    s->strip_multi_space = g.Coin();
    s->mode50 = g.Coin();
    s->use4dos = g.Coin();
    s->show_ext_output = g.Coin();
    s->use_area_description = g.Coin();
    s->loglevel.Bits = static_cast<std::uint16_t>(g.Below(65536) & NamedLogBits);

    const int dirs = g.Below(4) == 0 ? 50 : g.Below(6);
    for (int i = 0; i < dirs; ++i) s->DirFiles.Add()->path = LowerString(g.Text(50, false));

    const int methods = g.Below(4) == 0 ? 30 : g.Below(5);
    for (int i = 0; i < methods; ++i) {
        NukeMethod* m = s->NukeMethods.Add();
        m->name = g.Text(Fit("nuke_name", 255), false);
        m->notify_user_file = g.Text(Fit("nuke_notify_user_file", 255));
        m->notify_sysop_file = g.Text(Fit("nuke_notify_sysop_file", 255));
        m->add_to_description = g.Text(Fit("nuke_add_to_description", 255));
        m->lookfor = g.Text(Fit("nuke_lookfor", 255));
        // The action line holds at most about 110 fixed characters.
        m->moveto = g.Word(70);
        m->external = g.Word(70);
        m->erase = m->moveto.Empty() && g.Coin();
        m->notify_sysop = g.Coin();
        m->notify_user = g.Coin();
        m->dizit = g.Coin();
        m->remove_credits = g.Coin() ? static_cast<std::uint16_t>(g.Below(65536)) : 0;
        m->give_credits = g.Coin() ? static_cast<std::uint16_t>(g.Below(65536)) : 0;
    }

    const int types = g.Below(4) == 0 ? 50 : g.Below(6);
    std::set<std::string> used;
    const std::string extChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$";
    while (s->FileTypes.Count() < types) {
        std::string ext;
        const int len = 1 + g.Below(3);
        for (int k = 0; k < len; ++k) ext += extChars[static_cast<std::size_t>(g.Below(static_cast<int>(extChars.size())))];
        if (!used.insert(ext).second) continue;
        FileType* t = s->FileTypes.Add();
        t->extension = ext;
        t->name = g.Text(25);
        t->recognition_bytes = g.Text(20);
        if (!t->recognition_bytes.Empty()) t->recognition_offset = g.Text(2, true, ",");
        for (auto* f : {&t->edit_os2, &t->edit_dos, &t->view_os2, &t->view_dos, &t->expand_os2, &t->expand_dos,
                        &t->archive_os2, &t->archive_dos, &t->comment_os2, &t->comment_dos})
            *f = g.Text(90);
        if (g.Coin()) {
            t->desc_length = 1 + g.Below(1000000);
            t->desc_offset = g.Text(2, true, ",");
        }
        t->predesc = g.Text(25);
    }
    return s;
}

TEST(ConfigRoundTrip, GeneratedConfigurationsComeBack)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto want = Generate(seed);
        Settings = *want;
        const std::string text = ComposeConfig(Settings);
        ResetSettings();
        ApplyConfigText(text);
        ExpectSameSettings(*want, Settings);
        if (::testing::Test::HasFailure()) break;
    }
    ResetSettings();
}

TEST(ConfigRoundTrip, ThroughTheFile)
{
    config_test::TempCwd tmp;
    for (unsigned seed = 1000; seed < 1010; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto want = Generate(seed);
        Settings = *want;
        ConfigOpenError = 0;
        WriteConfigFile();
        ResetSettings();
        ASSERT_TRUE(LoadConfig());
        ExpectSameSettings(*want, Settings);
    }
    ResetSettings();
}

// What falls outside the rules comes back as the format says.
TEST(ConfigRoundTrip, DocumentedLosses)
{
    ResetSettings();
    NukeMethod* m = Settings.NukeMethods.Add();
    m->name = "Both";
    m->erase = true;
    m->moveto = "c:\\nuked";
    m->external = "scan /q";  // two words
    FileType* t = Settings.FileTypes.Add();
    t->extension = "zip";
    t->recognition_offset = "4";
    t->desc_offset = "9";
    Settings.tempdir = std::string(250, 't');  // its line passes 255
    Settings.DirFiles.Add();
    const std::string text = ComposeConfig(Settings);
    ResetSettings();
    ApplyConfigText(text);
    ASSERT_EQ(Settings.NukeMethods.Count(), 1);
    EXPECT_FALSE(Settings.NukeMethods[1].erase);
    EXPECT_EQ(Settings.NukeMethods[1].moveto.View(), "c:\\nuked");
    EXPECT_EQ(Settings.NukeMethods[1].external.View(), "");
    ASSERT_EQ(Settings.FileTypes.Count(), 1);
    EXPECT_EQ(Settings.FileTypes[1].extension.View(), "ZIP");
    EXPECT_EQ(Settings.FileTypes[1].recognition_offset.View(), "");
    EXPECT_EQ(Settings.FileTypes[1].desc_offset.View(), "");
    EXPECT_EQ(Settings.tempdir.View(), std::string(247, 't'));
    EXPECT_EQ(Settings.DirFiles.Count(), 0);
    ResetSettings();
}

}  // namespace

namespace {

// The sample configuration is in the writer's exact layout: loading it and
// writing it again gives the same bytes.
TEST(ConfigRoundTrip, DemoFileWritesBackByteForByte)
{
    const std::string demo =
        config_test::ReadFile(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "examples" / "demo" / "kor.cfg");
    ASSERT_FALSE(demo.empty());
    ResetSettings();
    ApplyConfigText(demo);
    EXPECT_EQ(Settings.DirFiles.Count(), 3);
    EXPECT_EQ(Settings.NukeMethods.Count(), 2);
    EXPECT_EQ(Settings.FileTypes.Count(), 4);
    EXPECT_EQ(ComposeConfig(Settings), demo);
    ResetSettings();
}

}  // namespace

// Back to the presets after a full configuration: every field, every list
// empty, and an entry added afterwards empty in every field, as the
// record's free slots are.
TEST(ResetSettings, GivesThePresetsAfterAFullConfiguration)
{
    ResetSettings();
    ApplyConfigText(config_test::TestData("full.kor.cfg"));
    ASSERT_GT(Settings.FileTypes.Count(), 0);
    ASSERT_GT(Settings.NukeMethods.Count(), 0);
    ASSERT_GT(Settings.DirFiles.Count(), 0);
    ResetSettings();
    const auto presets = std::make_unique<SettingsRecord>();
    ExpectSameSettings(*presets, Settings);
    ASSERT_NE(Settings.FileTypes.Add(), nullptr);
    ASSERT_NE(Settings.NukeMethods.Add(), nullptr);
    ASSERT_NE(Settings.DirFiles.Add(), nullptr);
    ASSERT_NE(presets->FileTypes.Add(), nullptr);
    ASSERT_NE(presets->NukeMethods.Add(), nullptr);
    ASSERT_NE(presets->DirFiles.Add(), nullptr);
    ExpectSameSettings(*presets, Settings);
    ResetSettings();
}
