/*
 * Runs the parser over a whole body or over pieces, and answers lookups in the tables the parser
 * fills. ReadRtf makes one final Parse of all the input between Begin and End. RtfStreamReader
 * spreads the same calls over Feed and Finish, carrying forward in `pending` whatever each Parse
 * did not consume.
 */
#include "RtfReader.h"

#include "RtfParser.h"

namespace qbx {

std::optional<uint32_t> RtfTables::Color(int index) const {
    // Index 0 and any index past the table give nothing, and an entry read without a colour is
    // itself nothing.
    if (index <= 0 || static_cast<size_t>(index) >= colors.size()) return std::nullopt;
    return colors[static_cast<size_t>(index)];
}

QString RtfTables::FontName(int font) const {
    const auto it = fonts.find(font);
    return it == fonts.end() ? QString() : it->second.name;
}

QString RtfTables::ShownFamily(int font) const {
    const auto it = fonts.find(font);
    if (it == fonts.end() || it->second.symbol == SymbolFont::Symbol || it->second.symbol == SymbolFont::Wingdings)
        return {};
    return it->second.name;
}

using rtf::Parser;

void ReadRtf(std::string_view rtf, RtfSink& sink, int codePage) {
    Parser parser(sink, codePage);
    parser.Begin();
    parser.Parse(rtf, true);
    parser.End();
}

struct RtfStreamReader::State {
    State(RtfSink& sink, int codePage) : parser(sink, codePage) {}
    Parser parser;
    std::string pending;  // the start of a control sequence the last piece cut off
    bool finished = false;
};

RtfStreamReader::RtfStreamReader(RtfSink& sink, int codePage) : state_(std::make_unique<State>(sink, codePage)) {
    state_->parser.Begin();
}

// Defined here, where State is complete, as unique_ptr needs.
RtfStreamReader::~RtfStreamReader() = default;

void RtfStreamReader::Feed(std::string_view piece) {
    if (state_->finished) return;
    std::string& pending = state_->pending;
    if (pending.empty()) {
        // With nothing held over, the piece is parsed in place and only its unconsumed tail is
        // copied.
        pending.assign(piece.substr(state_->parser.Parse(piece, false)));
        return;
    }
    pending.append(piece);
    pending.erase(0, state_->parser.Parse(pending, false));
}

// The parser stays: its tables are the sink's until the reader goes.
void RtfStreamReader::Finish() {
    if (state_->finished) return;
    state_->finished = true;
    // The held-over tail is parsed as final input, so an unfinished sequence is read as far as it
    // goes.
    state_->parser.Parse(state_->pending, true);
    state_->parser.End();
    state_->pending.clear();
}

}  // namespace qbx
