#include "cli/RowLines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "rows/ShownLine.h"
#include "smf/MeaningNames.h"
#include "smf/PlaceCells.h"

namespace cli {

namespace {

bool Has(const std::vector<Column>& columns, Column c) {
    return std::find(columns.begin(), columns.end(), c) != columns.end();
}

constexpr char kHex[] = "0123456789ABCDEF";

char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The JSON lines' fields, written straight into the output's room from
// tables made once: a number's digits two at a time (its count of digits
// from its bits), a byte's digits whole, a byte's hex, each kind's field.
// With std::to_chars, the digits counted by division and the fields put
// together as they are written, the JSON lines of the 16 x 100,000-event
// file took 14 % more processor time (bench/NOTES.md, "rows for scripts").
//
// Decimal digits two at a time from a table, from the last.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr std::uint64_t kPowersOf10[] = {0,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};
// The digits of v: from its bits (1233 / 4096 a little above log10 2), then
// one comparison.
inline int DecimalDigits(std::uint64_t v) {
    const int t = ((64 - std::countl_zero(v | 1)) * 1233) >> 12;
    return t + (v >= kPowersOf10[t]);
}
template <class Unsigned>
inline char* PutDigits(char* p, Unsigned v, int digits) {
    char* d = p + digits;
    while (v >= 100) {
        const auto pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        d -= 2;
        std::memcpy(d, kDigitPairs + pair, 2);
    }
    if (v >= 10) std::memcpy(d - 2, kDigitPairs + v * 2, 2);
    else d[-1] = static_cast<char>('0' + v);
    return p + digits;
}
inline char* PutUnsigned(char* p, std::uint64_t v) {
    const int digits = DecimalDigits(v);
    if (v <= UINT32_MAX) return PutDigits(p, static_cast<std::uint32_t>(v), digits);
    return PutDigits(p, v, digits);
}
inline char* PutNumber(char* p, long long value) {
    if (value >= 0) return PutUnsigned(p, static_cast<std::uint64_t>(value));
    *p++ = '-';
    return PutUnsigned(p, 0 - static_cast<std::uint64_t>(value));
}
// Numbers of a byte (a key, a velocity, a channel): four bytes from a
// table, of which the digits are kept.  The room after them is written over
// by what follows.
struct ByteNumber {
    char digits[3];
    std::uint8_t length;
};
constexpr std::array<ByteNumber, 256> MakeByteNumbers() {
    std::array<ByteNumber, 256> numbers{};
    for (int v = 0; v < 256; ++v) {
        ByteNumber& n = numbers[static_cast<std::size_t>(v)];
        n.length = static_cast<std::uint8_t>(v >= 100 ? 3 : v >= 10 ? 2 : 1);
        for (int i = n.length - 1, rest = v; i >= 0; --i, rest /= 10) n.digits[i] = static_cast<char>('0' + rest % 10);
    }
    return numbers;
}
constexpr std::array<ByteNumber, 256> kByteNumbers = MakeByteNumbers();
inline char* PutByte(char* p, std::uint8_t v) {
    std::memcpy(p, &kByteNumbers[v], 4);
    return p + kByteNumbers[v].length;
}
// ,"name":value; the key is written whole, a literal of known length.
template <std::size_t N>
char* PutField(char* p, const char (&key)[N], long long value) {
    std::memcpy(p, key, N - 1);
    return PutNumber(p + N - 1, value);
}
template <std::size_t N>
char* PutUnsignedField(char* p, const char (&key)[N], std::uint64_t value) {
    std::memcpy(p, key, N - 1);
    return PutUnsigned(p + N - 1, value);
}
template <std::size_t N>
char* PutByteField(char* p, const char (&key)[N], std::uint8_t value) {
    std::memcpy(p, key, N - 1);
    return PutByte(p + N - 1, value);
}
// ,"name":"word", for a word of ASCII letters, digits and signs only.
template <std::size_t N>
char* PutWord(char* p, const char (&key)[N], std::string_view word) {
    std::memcpy(p, key, N - 1);
    p += N - 1;
    *p++ = '"';
    p = PutText(p, word);
    *p++ = '"';
    return p;
}
// Each byte as two hex digits, from a table.
constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 0x0F]};
    return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kHexPairs = MakeHexPairs();

// ,"kind":"name" for each kind, made once: 32 bytes each, of which the
// field's are kept.
struct KindField {
    char bytes[31];
    std::uint8_t length;
};
std::array<KindField, 32> MakeKindFields() {
    std::array<KindField, 32> fields{};
    for (std::size_t k = 0; k <= static_cast<std::size_t>(smf::EventKind::Broken); ++k) {
        std::string field = ",\"kind\":\"";
        field += smf::EventKindName(static_cast<smf::EventKind>(k));
        field += '"';
        KindField& f = fields[k];
        f.length = static_cast<std::uint8_t>(std::min(field.size(), sizeof f.bytes));
        std::memcpy(f.bytes, field.data(), f.length);
    }
    return fields;
}
char* PutKind(char* p, smf::EventKind kind) {
    // Made at the first JSON line, not at every start of the program.
    static const std::array<KindField, 32> kKindFields = MakeKindFields();
    const KindField& f = kKindFields[static_cast<std::size_t>(kind) & 31];
    std::memcpy(p, f.bytes, sizeof f.bytes);
    return p + f.length;
}
// The room a row's object takes besides its event's bytes in hex, its
// text and the file's name: its fields at their longest, and the room
// that the copies of whole tables write past what they keep.
constexpr std::size_t kJsonRowBytes = 1024;

// A text (UTF-8) as a JSON string's contents: the quote, the backslash and
// the control characters escaped.
void AppendJsonEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
        } else {
            out += c;
        }
    }
}

// Whether a TSV cell must be quoted: it holds what would end the cell or
// the line, or a quote that would start a quoted cell.  Every byte looked
// at, with no branch a byte, which the compiler does many bytes at a time:
// find_first_of looks for each byte among the four with a call of memchr,
// which was a twentieth of the processor time of the corpus as TSV, one
// process a file (bench/NOTES.md, "rows for scripts").
bool NeedsQuotes(std::string_view cell) {
    bool any = false;
    for (const char c : cell) any |= (c == '\t') | (c == '\n') | (c == '\r') | (c == '"');
    return any;
}

char* PutTsvCell(char* p, std::string_view cell) {
    if (cell.empty()) return p;  // an empty cell may have no bytes to copy from
    if (!NeedsQuotes(cell)) return PutText(p, cell);
    *p++ = '"';
    for (const char c : cell) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

// Every line feed as CR LF, from the byte from on.
void ToCrLf(std::string& text, std::size_t from) {
    for (std::size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
}

}  // namespace

bool WantsCells(const ListOptions& options) {
    if (options.format == RowFormat::JsonLines) return false;
    const std::vector<Column> shown = options.ColumnsShown();
    return Has(shown, Column::Meas) || Has(shown, Column::DTime) || Has(shown, Column::Name) ||
           Has(shown, Column::Value);
}

listing::MergeWants WantsOf(const ListOptions& options) {
    listing::MergeWants wants;
    if (options.format == RowFormat::JsonLines) {
        wants.meanings = wants.gates = wants.timing = true;
        return wants;
    }
    const std::vector<Column> shown = options.ColumnsShown();
    wants.gates = Has(shown, Column::Gate);
    wants.meanings = wants.gates || Has(shown, Column::Meaning) || !options.filter.ShowsAll();
    wants.timing = Has(shown, Column::Time) || Has(shown, Column::Bar);
    return wants;
}

RowLines::RowLines(const ListOptions& options, const LineStyle& style, Output& out)
    : m_columns(options.ColumnsShown()), m_format(options.format), m_style(style), m_out(out) {
    m_fourCells = m_columns == std::vector<Column>{Column::Meas, Column::DTime, Column::Name, Column::Value};
    m_cells.resize(m_columns.size());
    m_places.resize(m_columns.size());
    m_views.resize(m_columns.size());
    m_meaningOptions.readText = [this](std::string& to, std::string_view bytes) {
        encoding::AppendUtf8(to, bytes, m_texts);
    };
}

void RowLines::StartFile(std::uint64_t dataOffset, std::uint64_t dataSize, encoding::Reading texts, std::string name) {
    m_dataOffset = dataOffset;
    m_offsetDigits = smf::OffsetDigits(dataOffset + dataSize);
    m_texts = texts;
    m_fileName = std::move(name);
    // Each object's start, with the file's name when rows name their file.
    m_jsonFile = "{";
    if (!m_fileName.empty()) {
        m_jsonFile += "\"file\":\"";
        AppendJsonEscaped(m_jsonFile, m_fileName);
        m_jsonFile += "\",";
    }
}

void RowLines::PutTsvHead(bool withFile) {
    m_line.clear();
    if (withFile) m_line += "file\t";
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0) m_line += '\t';
        m_line += ColumnName(m_columns[i]);
    }
    m_line += '\n';
    m_out.Put(m_line);
}

void RowLines::Put(const listing::MergedRow& row, const RowTimes& times) {
    switch (m_format) {
    case RowFormat::Text: return putText(row, times);
    case RowFormat::Tsv: return putTsv(row, times);
    case RowFormat::JsonLines: return putJson(row, times);
    }
}

std::string_view RowLines::cell(std::size_t i, const listing::MergedRow& row, const RowTimes& times) {
    const bool utf8 = m_style.encoding == LineEncoding::Utf8;
    std::string& scratch = m_cells[i];
    scratch.clear();
    // The places are written where they stay until the next row.
    smf::PlaceCell& place = m_places[i].cell;
    const auto placed = [&place](std::size_t length) { return std::string_view(place, length); };
    const Column column = m_columns[i];
    switch (column) {
    case Column::Meas: return row.cells.position;
    case Column::DTime: return row.cells.delta;
    case Column::Name:
        if (!utf8) return row.cells.name;
        encoding::AppendUtf8(scratch, row.cells.name, encoding::Reading::Cp932);
        return scratch;
    case Column::Value:
        if (!utf8) return row.cells.value;
        encoding::AppendUtf8(scratch, row.cells.value, rows::ValueReading(row.cells.name, m_texts));
        return scratch;
    case Column::No: return placed(smf::WriteCountCell(place, static_cast<std::uint64_t>(row.index) + 1));
    case Column::Tick: return placed(smf::WriteCountCell(place, row.tick));
    case Column::Time: return times.micros ? placed(smf::WriteTimeCell(place, *times.micros)) : std::string_view();
    case Column::Bar: return times.bar ? placed(smf::WriteBarCell(place, *times.bar)) : std::string_view();
    case Column::Offset:
        return placed(smf::WriteOffsetCell(place, m_dataOffset + static_cast<std::uint64_t>(row.pos), m_offsetDigits));
    case Column::Meaning:
        smf::AppendMeaningText(scratch, row.meaning, m_meaningOptions);
        return scratch;
    case Column::Gate:
        if (!row.gate) return {};
        // A note that nothing closes lasts to its track's end at least.
        scratch.assign(place, smf::WriteCountCell(place, row.gate->length));
        if (!row.gate->closed) scratch += '+';
        return scratch;
    case Column::Track: return placed(smf::WriteCountCell(place, static_cast<std::uint64_t>(row.track) + 1));
    }
    return {};
}

void RowLines::putText(const listing::MergedRow& row, const RowTimes& times) {
    if (m_fourCells) {
        const smf::Row& c = row.cells;
        rows::PutLine(m_out, [&c](int column) {
            return column == 0 ? c.position : column == 1 ? c.delta : column == 2 ? c.name : c.value;
        }, m_style.Form(), m_line);
        return;
    }
    m_line.clear();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0) m_line += rows::kCellJoint;
        m_line += cell(i, row, times);
    }
    // A text's line feeds end lines as the line's own end does.
    if (m_style.crlf) ToCrLf(m_line, 0);
    m_line += m_style.LineEnd();
    m_out.Put(m_line);
}

void RowLines::putTsv(const listing::MergedRow& row, const RowTimes& times) {
    // The cells first, then the line written at once into the output's
    // room (a quoted cell takes at most twice its bytes and two).
    std::size_t bytes = 2 * m_fileName.size() + 3 + 1;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_views[i] = cell(i, row, times);
        bytes += 2 * m_views[i].size() + 3;
    }
    char* const start = m_out.Room(bytes);
    char* p = start;
    if (!m_fileName.empty()) {
        p = PutTsvCell(p, m_fileName);
        *p++ = '\t';
    }
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0) *p++ = '\t';
        p = PutTsvCell(p, m_views[i]);
    }
    *p++ = '\n';
    m_out.Advance(p);
}

void RowLines::putJson(const listing::MergedRow& row, const RowTimes& times) {
    using K = smf::EventKind;
    const smf::EventMeaning& m = row.meaning;
    // The texts of the row that are not ASCII, escaped first.
    std::string& text = m_jsonText;
    if (m.kind == K::Text) {
        text.clear();
        std::string& read = m_jsonRead;
        read.clear();
        encoding::AppendUtf8(read, std::string_view(reinterpret_cast<const char*>(m.data.data()), m.data.size()),
                             m_texts);
        AppendJsonEscaped(text, read);
    }
    const std::size_t eventBytes = static_cast<std::size_t>(m.end > m.start ? m.end - m.start : 0);
    const std::size_t textBytes = m.kind == K::Text ? text.size() : 0;
    char* p = m_out.Room(kJsonRowBytes + 2 * eventBytes + textBytes + m_jsonFile.size());
    p = PutText(p, m_jsonFile);  // {"file":"...", or {
    p = PutText(p, "\"track\":");
    p = PutUnsigned(p, static_cast<std::uint64_t>(row.track) + 1);
    p = PutUnsignedField(p, ",\"row\":", static_cast<std::uint64_t>(row.row) + 1);
    p = PutUnsignedField(p, ",\"tick\":", row.tick);
    if (times.micros) p = PutField(p, ",\"us\":", *times.micros);
    if (times.bar) {
        p = PutField(p, ",\"bar\":", times.bar->bar);
        p = PutField(p, ",\"beat\":", times.bar->beat);
        p = PutUnsignedField(p, ",\"beat_tick\":", times.bar->tick);
    }
    p = PutUnsignedField(p, ",\"offset\":", m_dataOffset + static_cast<std::uint64_t>(row.pos));
    p = PutKind(p, m.kind);
    if (m.channel) p = PutByteField(p, ",\"channel\":", m.channel);
    switch (m.kind) {
    case K::NoteOff:
    case K::NoteOn:
    case K::PolyPressure:
        p = PutByteField(p, ",\"key\":", m.key);
        if (m.kind == K::PolyPressure) p = PutByteField(p, ",\"pressure\":", m.pressure);
        else p = PutByteField(p, ",\"velocity\":", m.velocity);
        break;
    case K::Control:
        p = PutByteField(p, ",\"controller\":", m.controller);
        p = PutField(p, ",\"value\":", m.value);
        break;
    case K::Program: p = PutByteField(p, ",\"program\":", m.program); break;
    case K::ChannelPressure: p = PutByteField(p, ",\"pressure\":", m.pressure); break;
    case K::PitchBend: p = PutField(p, ",\"bend\":", m.bend); break;
    case K::QuarterFrame:
        p = PutField(p, ",\"piece\":", m.piece);
        p = PutField(p, ",\"value\":", m.value);
        break;
    case K::SongPosition:
    case K::SongSelect:
    case K::SequenceNumber:
    case K::ChannelPrefix:
    case K::Port: p = PutField(p, ",\"value\":", m.value); break;
    case K::SysEx: p = PutField(p, ",\"length\":", static_cast<long long>(m.data.size())); break;
    case K::Text:
        p = PutField(p, ",\"meta_type\":", m.metaType);
        p = PutText(p, ",\"text\":\"");
        p = PutText(p, text);
        *p++ = '"';
        break;
    case K::Tempo: {
        p = PutField(p, ",\"tempo\":", m.microsPerQuarter);
        const std::int64_t bpm = smf::BpmThousandths(m.microsPerQuarter);
        p = PutField(p, ",\"bpm\":", bpm / 1000);
        *p++ = '.';
        *p++ = static_cast<char>('0' + bpm % 1000 / 100);
        *p++ = static_cast<char>('0' + bpm % 100 / 10);
        *p++ = static_cast<char>('0' + bpm % 10);
        break;
    }
    case K::SmpteOffset:
        p = PutField(p, ",\"fps\":", m.smpte.framesPerSecond);
        p = PutField(p, ",\"hours\":", m.smpte.hours);
        p = PutField(p, ",\"minutes\":", m.smpte.minutes);
        p = PutField(p, ",\"seconds\":", m.smpte.seconds);
        p = PutField(p, ",\"frames\":", m.smpte.frames);
        p = PutField(p, ",\"subframes\":", m.smpte.subFrames);
        break;
    case K::TimeSignature:
        p = PutField(p, ",\"numerator\":", m.meter.numerator);
        p = PutField(p, ",\"denominator\":", 1LL << m.meter.denominatorPower);
        p = PutField(p, ",\"clocks\":", m.meter.clocks);
        p = PutField(p, ",\"thirty_seconds\":", m.meter.thirtySeconds);
        break;
    case K::KeySignature:
        p = PutField(p, ",\"sharps\":", m.keySignature.sharps);
        p = PutWord(p, ",\"key_name\":", smf::KeyName(m.keySignature.sharps, m.keySignature.minor));
        p = PutWord(p, ",\"mode\":", m.keySignature.minor ? "minor" : "major");
        break;
    case K::Unknown:
    case K::Broken:
        if (m.status == 0xFF) p = PutField(p, ",\"meta_type\":", m.metaType);
        p = PutWord(p, ",\"problem\":", smf::ProblemName(m.problem));
        break;
    case K::TuneRequest:
    case K::RealTime:
    case K::EndOfTrack:
    case K::SequencerSpecific: break;
    }
    if (m.runningStatus) p = PutText(p, ",\"running_status\":true");
    if (row.gate) {
        p = PutUnsignedField(p, ",\"gate\":", row.gate->length);
        if (times.gateMicros) p = PutField(p, ",\"gate_us\":", *times.gateMicros);
        if (!row.gate->closed) p = PutText(p, ",\"closed\":false");
    }
    p = PutText(p, ",\"bytes\":\"");
    if (row.bytes && m.end > m.start) {
        for (const std::uint8_t* b = row.bytes->data + m.start; b < row.bytes->data + m.end; ++b, p += 2)
            std::memcpy(p, kHexPairs[*b].data(), 2);
    }
    p = PutText(p, "\"}\n");
    m_out.Advance(p);
}

}  // namespace cli
