// Which characters the terminal is sent: UTF-8, or ASCII with the frames and
// the shade from its line-drawing set. Decided once, at set-up, beside the
// colours.
//
// The rule:
//  - The sysop's choice first: ZAZIZE_CHARSET=utf-8 or acs.
//  - A UTF-8 locale: UTF-8.
//  - Otherwise the terminal is asked, since the locale tells what the
//    server's programs use, not what the terminal decodes (PuTTY decodes
//    UTF-8 whatever the server's locale, and then ignores the switch to the
//    line-drawing set): one UTF-8 character of two bytes is written at the
//    top left and the cursor's position asked for (DSR 6). A terminal that
//    decodes UTF-8 moves the cursor one column, one that takes bytes as
//    characters (ISO-8859-1) two. UTF-8 when it moved one; the line-drawing
//    set when it moved otherwise, or no answer came within the wait.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/term_caps.h"

enum class CharsetChoice : std::uint8_t { Locale, Utf8, LineDrawing };

// ZAZIZE_CHARSET's value: utf-8 (or utf8), acs; anything else leaves the
// choice to the locale and the terminal.
CharsetChoice ChooseCharset(std::string_view zazize_charset);

// Whether the terminal is to be asked.
bool CharsetProbeWanted(bool locale_utf8, CharsetChoice choice);

// How long the program waits for the answer. Nearly every terminal answers
// (VT100s did), so the wait normally ends with the answer, one round trip
// over the network; a fifth of a second is a round trip across continents
// and goes unnoticed at start-up where no answer comes.
inline constexpr int CharsetProbeWaitMs = 200;

// The question: the cursor home, the character, the position request. Sent
// on the alternate screen before the first frame, which clears it again.
std::string CharsetProbe(const TermCaps& caps);

// Waits for the answer: read(ms) gives what the terminal sent within ms
// milliseconds ("" when nothing came). Everything read goes through the
// decoder, which keeps the answer apart; keys typed meanwhile are added to
// typed. No answer within wait_ms: none.
std::optional<CursorPosition> AwaitPositionReport(KeyDecoder& decoder, std::vector<KeyPress>& typed,
                                                  const std::function<std::string(int)>& read, int wait_ms);

// The decision: whether to send UTF-8.
bool DecideUtf8(bool locale_utf8, CharsetChoice choice, const std::optional<CursorPosition>& answer);
