#pragma once
// A row's line in the form it is written in: the saved line (SavedLine.h:
// the cells' bytes, code page 932 as they hold them) or the line as the
// list shows it (ShownLine.h: UTF-8, the file's texts read as chosen), each
// line feed as CR LF or alone.  The save, the UTF-8 save and tarvok-list
// choose between the two here, and only here.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "encoding/TextReading.h"
#include "rows/SavedLine.h"
#include "rows/ShownLine.h"

namespace rows {

struct LineForm {
    bool shown = false;  // as the list shows it, in UTF-8; else the saved line
    encoding::Reading texts = encoding::Reading::Cp932;  // shown: how the file's texts are read
    bool crlf = true;                                    // every line feed as CR LF, else alone

    std::string_view LineEnd() const { return crlf ? "\r\n" : "\n"; }
};

// Puts the line of cell(0..3) in form into to, where to.Room(bytes) gives
// room for bytes more and to.Advance(end) keeps what was written up to end;
// scratch holds a shown line while it is made.
template <class Sink, class Cell>
void PutLine(Sink& to, const Cell& cell, const LineForm& form, std::string& scratch) {
    if (!form.shown) {
        char* at = to.Room(2 * SavedLineLength(cell));  // a byte may become two
        to.Advance(PutSavedLine(at, cell, form.crlf));
        return;
    }
    scratch.clear();
    AppendShownLine(scratch, cell, form.texts, form.LineEnd());
    char* at = to.Room(scratch.size());
    std::memcpy(at, scratch.data(), scratch.size());
    to.Advance(at + scratch.size());
}

}  // namespace rows
