// cp932lit IN OUT
// cp932lit --check STAMP HEADER...
//
// The program's texts in its sources (see tarvok_library in the root
// CMakeLists.txt): a literal's prefix says how its text is written.  A
// narrow string or character literal is code page 932 (Shift-JIS), a u8"…"
// literal UTF-8 (a plain char array: the program is built with
// -fno-char8_t), a Qt text is written u"…" (UTF-16), and no other literal
// holds anything but ASCII.
//
// The first form copies the C++ source IN to OUT, rewriting every non-ASCII
// character that stands inside a narrow literal as octal escapes of its
// code page 932 bytes.  Comments and everything outside literals are copied
// unchanged.  A "#line" directive makes the compiler report errors against
// IN.  The second form checks headers, which are compiled as they are: a
// non-ASCII character may stand in a u"…" or u8"…" literal only; STAMP is
// written when they pass.
//
// Either form fails, naming the file and line, on a character that code
// page 932 has no form for, on non-ASCII text in a literal of another
// prefix (U, L), in a raw string, or in a narrow literal handed
// straight to Qt (QStringLiteral("…"), QString::fromUtf8("…"), ...), which
// would read code page 932 bytes as its own encoding.
//
// Octal escapes are used because they end after three digits: a hex escape
// would swallow a following letter a-f ("\x83\x6Dab" is not what it seems).
// Escaping also keeps the second byte of characters such as 能 (94 5C) from
// being read as a backslash.

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Converter {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    // Converts one UTF-8 sequence; returns false if CP932 has no such character.
    bool convert(const std::string& utf8, std::string& out) {
        char buf[8];
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char* o = buf;
        size_t outLeft = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) return false;
        out.assign(buf, o);
        return true;
    }
};

int utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool isIdent(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A quote inside a number is a digit separator (1'000'000); after a
// character literal's prefix (u'x', U'x', L'x', u8'x') or anything else it
// starts a literal.
bool digitSeparator(const std::string& src, size_t quote) {
    size_t p = quote;
    while (p > 0 && isIdent(src[p - 1])) --p;
    if (p == quote) return false;
    const std::string token = src.substr(p, quote - p);
    if (token == "u" || token == "U" || token == "L" || token == "u8") return false;
    return token[0] >= '0' && token[0] <= '9';
}

// Qt's ways of taking a narrow literal as a text of its own encoding.
constexpr const char* kQtTakers[] = {"QStringLiteral",     "QByteArrayLiteral",   "QLatin1String", "QLatin1StringView",
                                     "QString::fromUtf8",  "QString::fromLatin1", "QString::fromLocal8Bit",
                                     "QUtf8StringView",    "tr"};

// Whether the literal starting at quote stands right after "NAME(" for one
// of kQtTakers.
bool handedToQt(const std::string& src, size_t quote) {
    size_t p = quote;
    while (p > 0 && (src[p - 1] == ' ' || src[p - 1] == '\t' || src[p - 1] == '\n')) --p;
    if (p == 0 || src[p - 1] != '(') return false;
    --p;
    while (p > 0 && (src[p - 1] == ' ' || src[p - 1] == '\t')) --p;
    const size_t end = p;
    while (p > 0 && (isIdent(src[p - 1]) || src[p - 1] == ':')) --p;
    const std::string name = src.substr(p, end - p);
    for (const char* taker : kQtTakers)
        if (name == taker || (name.size() > std::strlen(taker) + 2 && name.ends_with(std::string("::") + taker)))
            return true;
    return false;
}

// Rewrites src (from the file name) into out; with out null, only checks
// it as a header.  Returns false, having said why, when a rule is broken.
bool process(const std::string& name, const std::string& src, std::string* out) {
    Converter conv;
    if (out && conv.cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "cp932lit: the C library has no CP932 converter\n";
        return false;
    }
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto fail = [&](const char* what) {
        std::cerr << name << ":" << line << ": " << what << "\n";
        return false;
    };
    const auto put = [&](char c) {
        if (out) *out += c;
    };

    while (i < n) {
        const char c = src[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') put(src[i++]);
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const size_t end = src.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i) {
                if (src[i] == '\n') ++line;
                put(src[i]);
            }
            continue;
        }
        if (c == '"' || (c == '\'' && !digitSeparator(src, i))) {
            // Find the encoding prefix, if any, directly before the quote.
            size_t p = i;
            while (p > 0 && isIdent(src[p - 1])) --p;
            const std::string prefix = src.substr(p, i - p);
            const bool raw = !prefix.empty() && prefix.back() == 'R';
            // u"…" (UTF-16) and u8"…" (UTF-8) go to the compiler as they stand.
            const bool utf16 = prefix == "u" || prefix == "uR" || prefix == "u8" || prefix == "u8R";
            const bool narrow = prefix.empty() || prefix == "R";
            const bool qt = narrow && !raw && handedToQt(src, p);
            put(src[i++]);
            if (raw) {
                const size_t open = src.find('(', i);
                if (open == std::string::npos) return fail("unterminated raw string");
                std::string close = ")";
                close.append(src, i, open - i);
                close += '"';
                const size_t end = src.find(close, open);
                if (end == std::string::npos) return fail("unterminated raw string");
                for (; i < end + close.size(); ++i) {
                    if (src[i] == '\n') ++line;
                    if (!utf16 && static_cast<unsigned char>(src[i]) >= 0x80)
                        return fail("non-ASCII text in a raw string literal (a Qt text is written u\"…\")");
                    put(src[i]);
                }
                continue;
            }
            while (i < n && src[i] != c) {
                if (src[i] == '\n') return fail("newline in a string literal");
                if (src[i] == '\\' && i + 1 < n) {
                    put(src[i++]);
                    put(src[i++]);
                    continue;
                }
                const auto lead = static_cast<unsigned char>(src[i]);
                if (lead < 0x80 || utf16) {
                    put(src[i++]);
                    continue;
                }
                if (!narrow) return fail("non-ASCII text in a U or L literal (a Qt text is written u\"…\", a UTF-8 text u8\"…\")");
                if (qt)
                    return fail("non-ASCII text in a narrow literal handed to Qt, which is code page 932 here "
                                "(a Qt text is written u\"…\")");
                if (!out)
                    return fail("non-ASCII text in a narrow literal of a header, which is compiled as it is "
                                "(a code page 932 text belongs in a .cpp file, a Qt text is written u\"…\")");
                const int len = utf8Length(lead);
                if (i + len > n) return fail("broken UTF-8");
                std::string bytes;
                if (!conv.convert(src.substr(i, len), bytes))
                    return fail("character with no code page 932 form in a string literal");
                for (unsigned char b : bytes) {
                    char esc[5];
                    std::snprintf(esc, sizeof esc, "\\%03o", b);
                    *out += esc;
                }
                i += len;
            }
            if (i < n) put(src[i++]);
            continue;
        }
        put(src[i++]);
    }
    return true;
}

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cp932lit: cannot read " << path << "\n";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool writeFile(const char* path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile << text;
    if (!outFile) {
        std::cerr << "cp932lit: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--check") {
        bool passed = true;
        for (int a = 3; a < argc; ++a) {
            std::string src;
            passed = readFile(argv[a], src) && process(argv[a], src, nullptr) && passed;
        }
        if (!passed) return 1;
        return writeFile(argv[2], "") ? 0 : 1;
    }
    if (argc != 3) {
        std::cerr << "usage: cp932lit IN OUT\n       cp932lit --check STAMP HEADER...\n";
        return 2;
    }
    std::string src;
    if (!readFile(argv[1], src)) return 1;
    std::string out = "#line 1 \"" + std::string(argv[1]) + "\"\n";
    out.reserve(src.size() * 2);
    if (!process(argv[1], src, &out)) return 1;
    return writeFile(argv[2], out) ? 0 : 1;
}
