// The window's readers, formatters and decoders: each makes a reader over the
// loaded data at the cursor, hands it with the window's running-status state
// and texts to the decoder (smf/EventDecoder.h), and writes the cursor and the
// state back.  Only DecodeEvent sets m_nLastKind; only the messages that keep
// their status set m_byStatus.

#include <cstdint>

#include "app/TarvokDlg.h"
#include "smf/ByteReader.h"
#include "smf/EventDecoder.h"

namespace {

std::uint32_t CountOf(int count) { return count > 0 ? static_cast<std::uint32_t>(count) : 0; }

// Runs decode(reader, state, texts) over the window's data from *pos, with
// its state and its texts, and writes the cursor and the state back.
template <class Decode>
int DecodeOnWindow(CTarvokDlg& dlg, int* pos, Decode decode) {
    smf::ByteReader reader(dlg.m_pData, dlg.m_nDataSize, *pos);
    smf::DecoderState state{dlg.m_byStatus, dlg.m_nLastKind};
    const int result = decode(reader, state, smf::StringTexts{dlg.m_strEventName.Bytes(), dlg.m_strEventValue.Bytes()});
    dlg.m_byStatus = state.status;
    dlg.m_nLastKind = state.lastKind;
    *pos = reader.Pos();
    return result;
}

}  // namespace

int CTarvokDlg::ReadVarLen(int* pos) {
    smf::ByteReader reader(m_pData, m_nDataSize, *pos);
    const std::uint32_t value = reader.VarLen();
    *pos = reader.Pos();
    return static_cast<int>(value);
}

void CTarvokDlg::FormatMetaText(int* pos) {
    DecodeOnWindow(*this, pos, [](smf::ByteReader& reader, smf::DecoderState&, smf::StringTexts texts) {
        smf::FormatMetaTextAt(reader, texts);
        return 0;
    });
}

void CTarvokDlg::FormatMetaHex(int count, int* pos) {
    DecodeOnWindow(*this, pos, [count](smf::ByteReader& reader, smf::DecoderState&, smf::StringTexts texts) {
        smf::FormatMetaHexAt(reader, CountOf(count), texts);
        return 0;
    });
}

void CTarvokDlg::FormatMetaNumber(int count, int* pos) {
    DecodeOnWindow(*this, pos, [count](smf::ByteReader& reader, smf::DecoderState&, smf::StringTexts texts) {
        smf::FormatMetaNumberAt(reader, CountOf(count), texts);
        return 0;
    });
}

void CTarvokDlg::FormatMessageBytes(int count, int* pos) {
    DecodeOnWindow(*this, pos, [count](smf::ByteReader& reader, smf::DecoderState& state, smf::StringTexts texts) {
        smf::FormatMessageBytesAt(reader, state, CountOf(count), texts);
        return 0;
    });
}

int CTarvokDlg::DecodeMessage(int* pos) {
    return DecodeOnWindow(*this, pos, [](smf::ByteReader& reader, smf::DecoderState& state, smf::StringTexts texts) {
        return smf::DecodeMessageAt(reader, state, texts);
    });
}

int CTarvokDlg::DecodeMeta(int* pos) {
    return DecodeOnWindow(*this, pos, [](smf::ByteReader& reader, smf::DecoderState&, smf::StringTexts texts) {
        return smf::DecodeMetaAt(reader, texts);
    });
}

int CTarvokDlg::DecodeExclusive(int* pos) {
    return DecodeOnWindow(*this, pos, [](smf::ByteReader& reader, smf::DecoderState&, smf::StringTexts texts) {
        return smf::DecodeExclusiveAt(reader, texts);
    });
}

int CTarvokDlg::DecodeEvent(int* pos) {
    return DecodeOnWindow(*this, pos, [](smf::ByteReader& reader, smf::DecoderState& state, smf::StringTexts texts) {
        return smf::DecodeEventAt(reader, state, texts);
    });
}
