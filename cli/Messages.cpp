#include "cli/Messages.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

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

// The name of the locale the terminal's characters follow: LC_ALL, else
// LC_CTYPE, else LANG, as the C library takes them.
std::string_view CtypeName() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "";
}

// The locale is read only when it is needed (a message written, a listing
// without -e), and only where the environment names one other than C.
Codeset ReadCodeset() {
    const std::string_view name = CtypeName();
    if (name.empty() || name == "C" || name == "POSIX") return Codeset::Other;
    if (name == "C.UTF-8" || name == "C.utf8") return Codeset::Utf8;
    std::setlocale(LC_CTYPE, "");
    std::string codeset;
    for (const char* p = nl_langinfo(CODESET); p && *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) codeset += static_cast<char>(std::toupper(*p));
    if (codeset == "UTF8") return Codeset::Utf8;
    if (codeset == "SHIFTJIS" || codeset == "SJIS" || codeset == "CP932" || codeset == "WINDOWS31J" ||
        codeset == "MSKANJI")
        return Codeset::Cp932;
    return Codeset::Other;
}

// Messages: the system's reasons in the language of LC_MESSAGES.
bool ReadMessagesLocale() {
    if (!PlainLocale()) std::setlocale(LC_MESSAGES, "");
    return TerminalCodeset() == Codeset::Cp932;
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

Codeset TerminalCodeset() {
    static const Codeset codeset = ReadCodeset();
    return codeset;
}

bool TerminalIsCp932() {
    static const bool cp932 = ReadMessagesLocale();
    return cp932;
}

void ReportWarning(std::string_view warning) {
    WriteError("tarvok-list: warning: " + std::string(warning) + "\n");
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
