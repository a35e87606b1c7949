// cp932lit IN OUT
//
// Copies the C++ source IN to OUT, rewriting every non-ASCII character that
// stands inside a narrow string or character literal as octal escapes of its
// code page 932 (Shift-JIS) bytes.  Comments and everything outside literals
// are copied unchanged.  A "#line" directive makes the compiler report errors
// against IN.
//
// Octal escapes are used because they end after three digits: a hex escape
// would swallow a following letter a-f ("\x83\x6Dab" is not what it seems).
// Escaping also keeps the second byte of characters such as 能 (94 5C) from
// being read as a backslash.
//
// Literals with an encoding prefix (u8, u, U, L) are left alone; raw strings
// must stay ASCII.

#include <iconv.h>

#include <cerrno>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cp932lit IN OUT\n";
        return 2;
    }
    std::ifstream inFile(argv[1], std::ios::binary);
    if (!inFile) {
        std::cerr << "cp932lit: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << inFile.rdbuf();
    const std::string src = ss.str();

    Converter conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "cp932lit: the C library has no CP932 converter\n";
        return 1;
    }

    std::string out = "#line 1 \"" + std::string(argv[1]) + "\"\n";
    out.reserve(src.size() * 2);
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto fail = [&](const char* what) {
        std::cerr << argv[1] << ":" << line << ": " << what << "\n";
        return 1;
    };

    while (i < n) {
        const char c = src[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') out += src[i++];
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const size_t end = src.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i) {
                if (src[i] == '\n') ++line;
                out += src[i];
            }
            continue;
        }
        if (c == '"' || (c == '\'' && (i == 0 || !isIdent(src[i - 1])))) {
            // Find the encoding prefix, if any, directly before the quote.
            size_t p = i;
            while (p > 0 && isIdent(src[p - 1])) --p;
            const std::string prefix = src.substr(p, i - p);
            const bool raw = !prefix.empty() && prefix.back() == 'R';
            const bool keep = prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L" ||
                              prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
            out += src[i++];
            if (raw) {
                const size_t open = src.find('(', i);
                if (open == std::string::npos) return fail("unterminated raw string");
                const std::string close = ")" + src.substr(i, open - i) + "\"";
                const size_t end = src.find(close, open);
                if (end == std::string::npos) return fail("unterminated raw string");
                for (; i < end + close.size(); ++i) {
                    if (src[i] == '\n') ++line;
                    if (!keep && static_cast<unsigned char>(src[i]) >= 0x80)
                        return fail("non-ASCII text in a raw string literal");
                    out += src[i];
                }
                continue;
            }
            while (i < n && src[i] != c) {
                if (src[i] == '\n') return fail("newline in a string literal");
                if (src[i] == '\\' && i + 1 < n) {
                    out += src[i++];
                    out += src[i++];
                    continue;
                }
                const auto lead = static_cast<unsigned char>(src[i]);
                if (lead < 0x80 || keep) {
                    out += src[i++];
                    continue;
                }
                const int len = utf8Length(lead);
                if (i + len > n) return fail("broken UTF-8");
                std::string bytes;
                if (!conv.convert(src.substr(i, len), bytes))
                    return fail("character with no code page 932 form in a string literal");
                for (unsigned char b : bytes) {
                    char esc[5];
                    std::snprintf(esc, sizeof esc, "\\%03o", b);
                    out += esc;
                }
                i += len;
            }
            if (i < n) out += src[i++];
            continue;
        }
        out += src[i++];
    }

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ec);
    std::ofstream outFile(argv[2], std::ios::binary | std::ios::trunc);
    outFile << out;
    if (!outFile) {
        std::cerr << "cp932lit: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
