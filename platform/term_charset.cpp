/*
 * Decides at set-up whether the terminal is sent UTF-8. The sysop's ZAZIZE_CHARSET value comes
 * first, then the locale; only when neither settles it is the terminal probed. The caller writes
 * CharsetProbe's bytes and then waits in AwaitPositionReport, which feeds everything read through
 * the shared KeyDecoder. DecideUtf8 then turns the choice, the locale and any cursor report into
 * the answer.
 */
#include "platform/term_charset.h"

#include <chrono>

#include "platform/term_colors.h"

namespace {

// CENT SIGN, U+00A2: narrow everywhere (not of ambiguous width), and both of
// its bytes printable ISO-8859-1 characters ("Â¢").
constexpr std::string_view ProbeCharacter = "\xC2\xA2";
constexpr std::string_view AskPosition = "\x1b[6n";

}  // namespace

CharsetChoice ChooseCharset(std::string_view zazize_charset)
{
    // SameWord ignores case, so "UTF-8" and "Utf8" match too; an unset variable arrives as "" and,
    // like any other word, gives Locale.
    if (SameWord(zazize_charset, "utf-8") || SameWord(zazize_charset, "utf8")) return CharsetChoice::Utf8;
    if (SameWord(zazize_charset, "acs")) return CharsetChoice::LineDrawing;
    return CharsetChoice::Locale;
}

bool CharsetProbeWanted(bool locale_utf8, CharsetChoice choice)
{
    return !locale_utf8 && choice == CharsetChoice::Locale;
}

std::string CharsetProbe(const TermCaps& caps)
{
    return caps.MoveTo(0, 0) + std::string(ProbeCharacter) + std::string(AskPosition);
}

std::optional<CursorPosition> AwaitPositionReport(KeyDecoder& decoder, std::vector<KeyPress>& typed,
                                                  const std::function<std::string(int)>& read, int wait_ms)
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole wait, so several partial reads together never take longer than
    // wait_ms.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    decoder.ExpectPositionReport();
    for (;;) {
        // Checked before each read, so a report the decoder already holds is returned without
        // waiting.
        if (std::optional<CursorPosition> answer = decoder.TakePositionReport()) return answer;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        const std::string bytes = read(static_cast<int>(left));
        // read gives "" only when nothing came within the time left, so nothing more is waited
        // for.
        if (bytes.empty()) return std::nullopt;
        decoder.Feed(bytes, typed);
    }
}

bool DecideUtf8(bool locale_utf8, CharsetChoice choice, const std::optional<CursorPosition>& answer)
{
    switch (choice) {
    case CharsetChoice::Utf8: return true;
    case CharsetChoice::LineDrawing: return false;
    case CharsetChoice::Locale: break;
    }
    // A UTF-8 locale decides without the answer, which is why set-up can pass nullopt before any
    // probe.
    if (locale_utf8) return true;
    // Asked with the cursor in column 1.
    return answer && answer->column == 2;
}
