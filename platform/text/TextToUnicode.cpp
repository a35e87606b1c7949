#include "platform/text/TextToUnicode.h"

#include <memory>

namespace {

// The bytes 01..7F, which read as themselves under every reading.
std::size_t AsciiPrefix(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) - 1u < 0x7Fu) ++i;
    return i;
}

}  // namespace

QChar* PutUnicode(QChar* to, std::string_view bytes, encoding::Reading reading) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    encoding::Read(
        bytes, reading,
        [&to](char32_t c) {
            if (c < 0x10000) {
                *to++ = QChar(static_cast<char16_t>(c));
            } else {
                *to++ = QChar(QChar::highSurrogate(c));
                *to++ = QChar(QChar::lowSurrogate(c));
            }
        },
        [&to](unsigned char b) {
            *to++ = QChar(static_cast<char16_t>(encoding::kMarkOpen));
            *to++ = QChar(kHex[b >> 4]);
            *to++ = QChar(kHex[b & 0xF]);
            *to++ = QChar(static_cast<char16_t>(encoding::kMarkClose));
        });
    return to;
}

QString ToUnicode(std::string_view bytes, encoding::Reading reading) {
    const std::size_t ascii = AsciiPrefix(bytes);
    if (ascii == bytes.size()) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The characters into a buffer with room for a marker per byte (on the
    // stack for the texts of up to 512 bytes that nearly all are), then into
    // a string of their own length, which the view may keep.
    constexpr std::size_t kOnStack = 512;
    char16_t stack[MaxUnicodeLength(kOnStack)];
    std::unique_ptr<char16_t[]> heap;
    char16_t* buffer = stack;
    if (bytes.size() > kOnStack) {
        heap = std::make_unique_for_overwrite<char16_t[]>(MaxUnicodeLength(bytes.size()));
        buffer = heap.get();
    }
    auto* const start = reinterpret_cast<QChar*>(buffer);
    QChar* to = start;
    for (std::size_t i = 0; i < ascii; ++i) *to++ = QChar(static_cast<char16_t>(bytes[i]));
    // Auto is decided by the whole text; its ASCII reads the same every way.
    reading = encoding::ReadingOf(bytes, reading);
    to = PutUnicode(to, bytes.substr(ascii), reading);
    return QString(start, to - start);
}
