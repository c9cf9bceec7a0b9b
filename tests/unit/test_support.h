// Shared helpers for the unit tests: a headless screen with a scripted
// keyboard, and readers of the cell buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/primitives.h"

// Installs a headless host over a cleared screen and an empty key queue,
// and takes it away again at the end of the test.
class HeadlessScreen {
public:
    explicit HeadlessScreen(bool monochrome = false) : host_(monochrome)
    {
        ScreenCells().fill(0);
        ResetConsole();
        ClearKeys();
        DiscardSavedScreen();
        ShowCursor();
        InstallHost(&host_);
    }
    ~HeadlessScreen()
    {
        InstallHost(nullptr);
        ClearKeys();
        DiscardSavedScreen();
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    // Queues key codes: characters, or scan codes times 100.
    static void Keys(std::initializer_list<int> codes)
    {
        for (int c : codes) PushKeyCode(c);
    }
    static void Type(std::string_view text)
    {
        for (char c : text) PushKeyCode(static_cast<unsigned char>(c));
    }

private:
    HeadlessHost host_;
};

// A host that runs one step of the test each time the program waits for a
// key: the step looks at the screen and queues the next key.
class StepHost final : public Host {
public:
    explicit StepHost(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    void WaitForKeys() override
    {
        if (next_ >= steps_.size()) throw KeyScriptEnded{};
        steps_[next_++]();
    }
    void PollKeys() override {}
    void ShowScreen() override {}
    bool Monochrome() const override { return false; }

private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// A host that types one key each time the program waits for one, like a
// person at the keyboard: nothing is ever typed ahead.
class TypistHost final : public Host {
public:
    explicit TypistHost(std::vector<int> codes) : codes_(std::move(codes)) {}
    void WaitForKeys() override
    {
        if (next_ >= codes_.size()) throw KeyScriptEnded{};
        PushKeyCode(codes_[next_++]);
    }
    void PollKeys() override {}
    // Keeps each screen the program shows without waiting for a key.
    void ShowScreen() override { shown_.push_back(ScreenCells()); }
    bool Monochrome() const override { return false; }
    std::size_t Typed() const { return next_; }
    const std::vector<CellBuffer>& Shown() const { return shown_; }

private:
    std::vector<int> codes_;
    std::size_t next_ = 0;
    std::vector<CellBuffer> shown_;
};

// A script of key codes, built from text and key lists.
using KeyScript = std::vector<int>;

inline KeyScript Chars(std::string_view text)
{
    KeyScript v;
    for (char c : text) v.push_back(static_cast<unsigned char>(c));
    return v;
}
inline KeyScript operator+(KeyScript a, const KeyScript& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline KeyScript Times(int n, int code) { return KeyScript(static_cast<std::size_t>(n), code); }

inline std::uint8_t CharAt(int column, int row) { return ScreenCells()[static_cast<std::size_t>(CellOffset(column, row))]; }
inline std::uint8_t AttrAt(int column, int row)
{
    return ScreenCells()[static_cast<std::size_t>(CellOffset(column, row)) + 1];
}

// The characters of columns first to last of a row, as UTF-8.
inline std::string ScreenText(int row, int first = 1, int last = 80)
{
    std::string s;
    for (int c = first; c <= last; ++c) s += Cp437Utf8(CharAt(c, row));
    return s;
}

// True when every cell of columns first to last of a row has the attribute.
inline bool AttrsAre(int row, int first, int last, std::uint8_t attr)
{
    for (int c = first; c <= last; ++c)
        if (AttrAt(c, row) != attr) return false;
    return true;
}

// A fresh directory that is the current directory for the life of the
// object.
class TempWorkDir {
public:
    TempWorkDir() : old_(std::filesystem::current_path())
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zazize-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir()
    {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};
