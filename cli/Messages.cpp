#include "cli/Messages.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "cli/ListOptions.h"
#include "encoding/TextReading.h"

namespace cli {

namespace {

// Whether the environment names only the C locale, or C.UTF-8: UTF-8 texts
// and the system's messages in English, known without reading the locale.
bool PlainLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
        const std::string_view value = [name] {
            const char* v = std::getenv(name);
            return std::string_view(v ? v : "");
        }();
        if (!value.empty() && value != "C" && value != "POSIX" && value != "C.UTF-8" && value != "C.utf8")
            return false;
    }
    return true;
}

// The locale is read only when a message is written (a listing that says
// nothing never pays for it, and nothing else here depends on it), and only
// where the environment names one other than C.
bool ReadLocale() {
    if (PlainLocale()) return false;
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    std::string codeset;
    for (const char* p = nl_langinfo(CODESET); p && *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) codeset += static_cast<char>(std::toupper(*p));
    return codeset == "SHIFTJIS" || codeset == "SJIS" || codeset == "CP932" || codeset == "WINDOWS31J" ||
           codeset == "MSKANJI";
}

void WriteError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to tell it
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

bool TerminalIsCp932() {
    static const bool cp932 = ReadLocale();
    return cp932;
}

std::string ForTerminal(std::string_view cp932) {
    return TerminalIsCp932() ? std::string(cp932) : encoding::ToUtf8(cp932, encoding::Reading::Cp932);
}

void ReportFailure(std::string_view name, std::string_view text, const files::FileError& cause,
                   std::string_view reason) {
    std::string line = "tarvok-list: ";
    if (!name.empty()) {
        line += name;
        line += ": ";
    }
    line += ForTerminal(text);
    if (cause.cause == files::FileError::kSystem) {
        char buffer[256];
        line += " (";
        line += strerror_r(cause.systemError, buffer, sizeof buffer);  // in the locale's encoding already
        line += ")";
    } else if (!reason.empty()) {
        line += " (";
        line += ForTerminal(reason);
        line += ")";
    }
    line += "\n";
    WriteError(line);
}

void ReportFailure(std::string_view name, std::string_view text, const files::FileError& cause) {
    ReportFailure(name, text, cause, cause.Reason());
}

void ReportUsage(std::string_view problem) {
    std::string text = "tarvok-list: ";
    text += problem;
    text += "\n";
    text += kUsageText;
    WriteError(text);
}

}  // namespace cli
