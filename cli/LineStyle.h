#pragma once
// How tarvok-list writes a row's line: the saved file's line (rows/
// SavedLine.h: code page 932 as the cells hold it) or the line as the list
// shows it (rows/ShownLine.h: UTF-8), each ended by CR LF or LF.

#include <string>
#include <string_view>

#include "cli/ListOptions.h"
#include "encoding/TextReading.h"
#include "files/LineBatches.h"
#include "rows/RowLine.h"

namespace cli {

struct LineStyle {
    LineEncoding encoding = LineEncoding::Cp932;
    encoding::Reading texts = encoding::Reading::Cp932;
    bool crlf = true;

    std::string_view LineEnd() const { return crlf ? "\r\n" : "\n"; }
    // A text of the program (code page 932) in the lines' encoding.
    std::string Own(std::string_view cp932) const;
    // The form of a row's line (rows/RowLine.h).
    rows::LineForm Form() const { return {encoding == LineEncoding::Utf8, texts, crlf}; }
    // A batch for the lines in this style: in text mode (every line feed as
    // CR LF) for the saved lines with CR LF.
    files::LineBatch NewBatch() const { return files::LineBatch(encoding == LineEncoding::Cp932 && crlf); }
};

// Appends the line of a row's four cells to batch, made by NewBatch.
inline void AppendLine(files::LineBatch& batch, const std::string_view* cells, const LineStyle& style) {
    batch.AppendLine([cells](int column) { return cells[column]; }, style.Form());
}

}  // namespace cli
