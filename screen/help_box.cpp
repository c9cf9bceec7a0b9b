#include "screen/help_box.h"

#include <cstdint>

#include "platform/video.h"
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
