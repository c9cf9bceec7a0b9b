/*
 * Holds the program's one cell buffer, the cursor shape and the installed Host, and passes screen
 * and monochrome requests to that Host; before InstallHost, ShowScreenNow does nothing and
 * MonochromeDisplay is false.
 */
#include "platform/video.h"

#include "platform/host.h"

namespace {
CellBuffer cells{};
std::uint8_t cursor_start = 0x05;
std::uint8_t cursor_end = 0x06;
Host* host = nullptr;
}  // namespace

CellBuffer& ScreenCells() { return cells; }

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line)
{
    cursor_start = start_line;
    cursor_end = end_line;
}

bool CursorShown() { return (cursor_start & 0x20) == 0 && cursor_start <= cursor_end; }

void ShowScreenNow()
{
    if (host != nullptr) host->ShowScreen();
}

bool MonochromeDisplay() { return host != nullptr && host->Monochrome(); }

void InstallHost(Host* h) { host = h; }
Host* CurrentHost() { return host; }
