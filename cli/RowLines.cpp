#include "cli/RowLines.h"

#include <algorithm>
#include <charconv>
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
// A number in decimal.  Most of a row's numbers are small and not
// negative: two digits at a time from a table, which took the JSON lines of
// the 16 x 100,000-event file from 0.52 to 0.41 s of processor time
// against std::to_chars (bench/NOTES.md, "tarvok-list").
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
char* PutNumber(char* p, long long value) {
    if (value < 0) return std::to_chars(p, p + 24, value).ptr;
    auto v = static_cast<unsigned long long>(value);
    int n = 1;
    for (unsigned long long t = v; t >= 10; t /= 10) ++n;
    char* d = p + n;
    while (v >= 100) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--d = kDigitPairs[pair + 1];
        *--d = kDigitPairs[pair];
    }
    if (v >= 10) {
        *--d = kDigitPairs[v * 2 + 1];
        *--d = kDigitPairs[v * 2];
    } else {
        *--d = static_cast<char>('0' + v);
    }
    return p + n;
}
// ,"name":value; the key is written whole, a literal of known length.
template <std::size_t N>
char* PutField(char* p, const char (&key)[N], long long value) {
    std::memcpy(p, key, N - 1);
    return PutNumber(p + N - 1, value);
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
// the line, or a quote that would start a quoted cell.
bool NeedsQuotes(std::string_view cell) { return cell.find_first_of("\t\n\r\"") != std::string_view::npos; }

void AppendTsvCell(std::string& line, std::string_view cell) {
    if (!NeedsQuotes(cell)) {
        line += cell;
        return;
    }
    line += '"';
    for (const char c : cell) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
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
    m_meaningOptions.readText = [this](std::string& to, std::string_view bytes) {
        encoding::AppendUtf8(to, bytes, m_texts);
    };
}

void RowLines::StartFile(std::uint64_t dataOffset, std::uint64_t dataSize, encoding::Reading texts, std::string name) {
    m_dataOffset = dataOffset;
    m_offsetDigits = smf::OffsetDigits(dataOffset + dataSize);
    m_texts = texts;
    m_fileName = std::move(name);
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

std::string_view RowLines::cell(Column column, const listing::MergedRow& row, const RowTimes& times,
                                std::string& scratch) {
    const bool utf8 = m_style.encoding == LineEncoding::Utf8;
    scratch.clear();
    smf::PlaceCell place;
    const auto placed = [&](std::size_t length) {
        scratch.assign(place, length);
        return std::string_view(scratch);
    };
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
        m_line += cell(m_columns[i], row, times, m_cells[i]);
    }
    // A text's line feeds end lines as the line's own end does.
    if (m_style.crlf) ToCrLf(m_line, 0);
    m_line += m_style.LineEnd();
    m_out.Put(m_line);
}

void RowLines::putTsv(const listing::MergedRow& row, const RowTimes& times) {
    m_line.clear();
    if (!m_fileName.empty()) {
        AppendTsvCell(m_line, m_fileName);
        m_line += '\t';
    }
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0) m_line += '\t';
        AppendTsvCell(m_line, cell(m_columns[i], row, times, m_cells[i]));
    }
    m_line += '\n';
    m_out.Put(m_line);
}

void RowLines::putJson(const listing::MergedRow& row, const RowTimes& times) {
    using K = smf::EventKind;
    const smf::EventMeaning& m = row.meaning;
    // The texts of the row that are not ASCII, escaped first.
    std::string& text = m_cells[0];
    text.clear();
    if (m.kind == K::Text) {
        std::string read;
        encoding::AppendUtf8(read, std::string_view(reinterpret_cast<const char*>(m.data.data()), m.data.size()),
                             m_texts);
        AppendJsonEscaped(text, read);
    }
    const std::size_t eventBytes = static_cast<std::size_t>(m.end > m.start ? m.end - m.start : 0);
    char* const start = m_out.Room(1024 + 2 * eventBytes + text.size() + 6 * m_fileName.size());
    char* p = start;
    *p++ = '{';
    if (!m_fileName.empty()) {
        std::string name;
        AppendJsonEscaped(name, m_fileName);
        p = PutText(p, "\"file\":\"");
        p = PutText(p, name);
        p = PutText(p, "\",");
    }
    p = PutText(p, "\"track\":");
    p = PutNumber(p, row.track + 1);
    p = PutField(p, ",\"row\":", row.row + 1);
    p = PutField(p, ",\"tick\":", row.tick);
    p = PutField(p, ",\"delta\":", m.delta);
    if (times.micros) p = PutField(p, ",\"us\":", *times.micros);
    if (times.bar) {
        p = PutField(p, ",\"bar\":", times.bar->bar);
        p = PutField(p, ",\"beat\":", times.bar->beat);
        p = PutField(p, ",\"beat_tick\":", times.bar->tick);
    }
    p = PutField(p, ",\"offset\":", static_cast<long long>(m_dataOffset) + row.pos);
    p = PutWord(p, ",\"kind\":", smf::EventKindName(m.kind));
    if (m.channel) p = PutField(p, ",\"channel\":", m.channel);
    switch (m.kind) {
    case K::NoteOff:
    case K::NoteOn:
    case K::PolyPressure:
        p = PutField(p, ",\"key\":", m.key);
        if (m.kind == K::PolyPressure) p = PutField(p, ",\"pressure\":", m.pressure);
        else p = PutField(p, ",\"velocity\":", m.velocity);
        break;
    case K::Control:
        p = PutField(p, ",\"controller\":", m.controller);
        p = PutField(p, ",\"value\":", m.value);
        break;
    case K::Program: p = PutField(p, ",\"program\":", m.program); break;
    case K::ChannelPressure: p = PutField(p, ",\"pressure\":", m.pressure); break;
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
        p = PutField(p, ",\"gate\":", row.gate->length);
        if (times.gateMicros) p = PutField(p, ",\"gate_us\":", *times.gateMicros);
        if (!row.gate->closed) p = PutText(p, ",\"closed\":false");
    }
    p = PutText(p, ",\"bytes\":\"");
    if (row.bytes && m.end > m.start) {
        for (const std::uint8_t* b = row.bytes->data + m.start; b < row.bytes->data + m.end; ++b) {
            *p++ = kHex[*b >> 4];
            *p++ = kHex[*b & 0x0F];
        }
    }
    p = PutText(p, "\"}\n");
    m_out.Advance(p);
}

}  // namespace cli
