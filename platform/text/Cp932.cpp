/*
 * Converts texts between code page 932 and Qt's UTF-16, and paths by Qt's file name encoding.
 * Decoding is left to ToUnicode; encoding feeds iconv one character at a time through a converter
 * each thread keeps.
 */
#include "platform/text/Cp932.h"

#include "platform/text/TextToUnicode.h"

#include <QFile>
#include <iconv.h>

namespace {

// One converter per direction and thread; iconv_open is costly, conversion is not.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

QString Cp932ToUnicode(std::string_view bytes) { return ToUnicode(bytes, encoding::Reading::Cp932); }

std::string UnicodeToCp932(const QString& text) {
    thread_local Iconv cd("CP932", "UTF-16LE");
    std::string out;
    // Without a converter the text falls back to Latin-1, which has no Japanese characters.
    if (!cd.ok()) return text.toLatin1().toStdString();
    char buf[8];
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One character (or surrogate pair) at a time, so an unmappable one becomes '?'.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData() + i));
        size_t inLeft = static_cast<size_t>(len) * sizeof(QChar);
        char* o = buf;
        size_t outLeft = sizeof buf;
        // Puts the converter back in its initial state, so a character that failed can't affect
        // the next.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd.get(), &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1))
            out += '?';
        else
            out.append(buf, o);
        // A surrogate pair has len 2: one unit is skipped here, the other by the loop's ++i.
        i += len - 1;
    }
    return out;
}

QString PathToUnicode(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string UnicodeToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
