// Text for a message on the terminal: whatever a name or a value holds, a
// message shows it without letting its control characters act.
#pragma once

#include <string>
#include <string_view>

// The text with every control character written out as a C escape: a tab
// as "\t", a line feed as "\n", a carriage return as "\r", any other byte
// below 0x20 and DEL as "\x" and two hexadecimal digits ("\x1b" for ESC).
// Every other byte is kept, so a UTF-8 name stays readable.
std::string Printable(std::string_view text);
