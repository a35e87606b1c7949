#pragma once
// What tarvok-list tells on standard error: "tarvok-list: NAME: TEXT
// (REASON)", the window's text for the failure with the reason under it.
//
// The program's texts are code page 932; a terminal takes the encoding of
// its locale.  The messages follow the locale's codeset (nl_langinfo
// (CODESET), from LC_ALL, LC_CTYPE or LANG): code page 932 as it is under a
// Shift-JIS locale, UTF-8 under any other (the C locale included).  A
// reason the system gave (an error number) is the system's own text
// (strerror, in the language of LC_MESSAGES where the C library has it);
// the other reasons are the window's.

#include <string>
#include <string_view>

#include "cli/ListOptions.h"
#include "files/FileError.h"

namespace cli {

// The encoding of the locale's texts (LC_ALL, LC_CTYPE or LANG), read
// from the environment at the first call: the C locale's is neither UTF-8
// nor code page 932.
Codeset TerminalCodeset();
// Whether messages are written in code page 932 (else UTF-8, the C
// locale's too).
bool TerminalIsCp932();

// A code page 932 text in the terminal's encoding.
std::string ForTerminal(std::string_view cp932);

// "tarvok-list: NAME: TEXT (REASON)".  name: bytes as the user gave them
// (none: "tarvok-list: TEXT (REASON)");
// text and reason: code page 932; the reason is the system's text instead
// when cause is a system error.
void ReportFailure(std::string_view name, std::string_view text, const files::FileError& cause,
                   std::string_view reason);
// The same with the cause's own reason.
void ReportFailure(std::string_view name, std::string_view text, const files::FileError& cause);
// "tarvok-list: warning: WARNING".
void ReportWarning(std::string_view warning);
// "tarvok-list: PROBLEM" and the usage lines.
void ReportUsage(std::string_view problem);

}  // namespace cli
