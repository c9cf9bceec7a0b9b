#include "screen/help_box.h"

#include <algorithm>
#include <cstdint>

#include "platform/video.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {
// The help box and its text lines.
constexpr int HelpLeft = 4, HelpTop = 20, HelpRight = 76, HelpBottom = 23;
constexpr int HelpTextColumn = 6;
constexpr std::uint8_t HelpAttr = 0x7F;      // white on light grey
constexpr std::uint8_t HelpTitleColor = 0x0F;
constexpr std::uint8_t HelpFrameStyle = 3;
// The longest text that goes whole onto line 1: it then reaches the right frame.
constexpr std::size_t HelpLineMax = 71;

// The message box: three rows, its text in the middle one.
constexpr int InfoTop = 14, InfoBottom = 16;
// A longer message would push the box's right edge or its shadow past column 80.
constexpr std::size_t InfoMessageMax = 64;

// The message box of several lines: lines of at most this many characters,
// so that the box (a blank column on each side of the text) and its shadow
// stay on the screen; at most this many lines, for the same reason.
constexpr std::size_t MessageLineMax = 74;
constexpr std::size_t MessageLinesMax = 21;
}  // namespace

HelpLines SplitHelpText(std::string_view text)
{
    if (const auto sep = text.find(HelpLineSeparator); sep != std::string_view::npos)
        return {text.substr(0, sep), text.substr(sep + 1)};
    if (text.size() <= HelpLineMax) return {text, {}};
    if (const auto space = text.substr(0, HelpLineMax).rfind(' '); space != std::string_view::npos)
        return {text.substr(0, space), text.substr(space + 1)};
    // No space to split at: line 1 takes the first 70 characters, as long as a
    // line split at a space can be, and line 2 the rest.
    return {text.substr(0, HelpLineMax - 1), text.substr(HelpLineMax - 1)};
}

void QuickHelp(int help_number) { QuickHelpText(HelpText(help_number)); }

void QuickHelpText(std::string_view text)
{
    DrawBox(HelpLeft, HelpTop, HelpRight, HelpBottom, HelpAttr, HelpTitleColor, HelpFrameStyle,
            "QuickHelp");
    DrawShadow(HelpLeft, HelpTop, HelpRight, HelpBottom);
    const HelpLines lines = SplitHelpText(text);
    WriteAt(HelpTextColumn, HelpTop + 1, HelpAttr, lines.first);
    WriteAt(HelpTextColumn, HelpTop + 2, HelpAttr, lines.second);
}

void InfoBox(std::string_view message)
{
    SaveScreen();
    DrawInfoBox(message);
    // The message tells what the program is about to do, so it must be seen
    // before that work starts, not when the next key is read.
    ShowScreenNow();
}

InfoBoxSpan InfoBoxPlace(std::string_view message)
{
    const int length = static_cast<int>(message.substr(0, InfoMessageMax).size());
    const int x1 = (84 - length) / 2;
    return {x1, InfoTop, x1 + length + 4, InfoBottom};
}

void DrawInfoBox(std::string_view message)
{
    message = message.substr(0, InfoMessageMax);
    const InfoBoxSpan box = InfoBoxPlace(message);
    const int x1 = box.x1;
    const int x2 = box.x2;
    const std::uint8_t back = ColorSet.Entry(ColorEntry::InfoBack);
    DrawBox(x1, InfoTop, x2, InfoBottom, static_cast<std::uint8_t>(ColorSet.Entry(ColorEntry::InfoFrame) + back),
            ColorSet.Entry(ColorEntry::InfoTitle), ColorSet.Entry(ColorEntry::InfoStyle), "InfoBox");
    DrawShadow(x1, InfoTop, x2, InfoBottom);
    WriteAt(x1 + 2, InfoTop + 1, static_cast<std::uint8_t>(ColorSet.Entry(ColorEntry::InfoText) + back), message);
}

std::vector<std::string> WrapMessage(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (std::string_view rest : lines) {
        do {
            if (rest.size() <= MessageLineMax) {
                out.emplace_back(rest);
                break;
            }
            auto cut = rest.substr(0, MessageLineMax + 1).rfind(' ');
            if (cut == std::string_view::npos || cut == 0) cut = MessageLineMax;
            out.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        } while (!rest.empty());
    }
    if (out.size() > MessageLinesMax) out.resize(MessageLinesMax);
    return out;
}

InfoBoxSpan MessageBoxPlace(const std::vector<std::string>& wrapped)
{
    std::size_t width = 0;
    for (const std::string& l : wrapped) width = std::max(width, l.size());
    const int length = static_cast<int>(width);
    const int rows = static_cast<int>(wrapped.size());
    // About where InfoBox puts a message of this length, moved left as far as
    // the screen needs; rows centred on InfoBox's row.
    const int x1 = std::min((84 - length) / 2, 78 - length - 3);
    const int y1 = std::max(1, std::min(InfoTop + 1 - (rows + 1) / 2, 23 - rows - 1));
    return {x1, y1, x1 + length + 3, y1 + rows + 1};
}

void MessageBox(const std::vector<std::string>& lines)
{
    const std::vector<std::string> wrapped = WrapMessage(lines);
    const InfoBoxSpan box = MessageBoxPlace(wrapped);
    // Its own copy of the cells: the screen under it may hold the one save
    // slot (a list browser, a form).
    const CellBuffer under = ScreenCells();
    const std::uint8_t back = ColorSet.Entry(ColorEntry::InfoBack);
    DrawBox(box.x1, box.y1, box.x2, box.y2, static_cast<std::uint8_t>(ColorSet.Entry(ColorEntry::InfoFrame) + back),
            ColorSet.Entry(ColorEntry::InfoTitle), ColorSet.Entry(ColorEntry::InfoStyle), "InfoBox");
    DrawShadow(box.x1, box.y1, box.x2, box.y2);
    for (std::size_t i = 0; i < wrapped.size(); ++i)
        WriteAt(box.x1 + 2, box.y1 + 1 + static_cast<int>(i),
                static_cast<std::uint8_t>(ColorSet.Entry(ColorEntry::InfoText) + back), wrapped[i]);
    WaitForKeyOrClickIn(box.x1, box.y1, box.x2, box.y2);
    ScreenCells() = under;
}
