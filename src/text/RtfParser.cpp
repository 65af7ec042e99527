// Reading: the group stack, destinations, control sequences and raw
// binary data.
#include "RtfParser.h"

#include <algorithm>
#include <climits>

namespace qbx::rtf {

// Reads `in`, all of it when `final`; otherwise it stops before a control
// sequence that `in` cuts off, to be read again with what follows.
// Returns how many bytes it consumed.
size_t Parser::Parse(std::string_view in, bool final) {
    in_ = in;
    pos_ = 0;
    final_ = final;
    if (binLeft_ > 0 && !TakeBinary(binLeft_)) return pos_;
    while (pos_ < in_.size() && !rootClosed_) {
        const uint8_t c = static_cast<uint8_t>(in_[pos_]);
        if (c == '{') {
            ++pos_;
            OpenGroup();
        } else if (c == '}') {
            ++pos_;
            CloseGroup();
        } else if (c == '\\') {
            if (!final_ && !WholeControlSequenceAhead()) break;
            if (!TextRun()) {
                ++pos_;
                ControlSequence();
            }
        } else if (c == '\r' || c == '\n') {
            ++pos_;
        } else if (!TextRun()) {
            AppendByte(static_cast<uint8_t>(in_[pos_++]));
        }
    }
    return rootClosed_ ? in_.size() : pos_;
}

void Parser::End() {
    while (!stack_.empty()) CloseGroup();
    FlushText();
    sink_.Finish(lastPara_);
}

// Whether the control sequence at pos_ ends inside what has been read: its
// letters, its number and the delimiter after them.
bool Parser::WholeControlSequenceAhead() const {
    const size_t n = in_.size();
    size_t p = pos_ + 1;
    if (p >= n) return false;
    if (in_[p] == '\'') return p + 2 < n;
    if (!IsLetter(static_cast<uint8_t>(in_[p]))) return true;
    const size_t start = p;
    while (p < n && IsLetter(static_cast<uint8_t>(in_[p])) && p - start < 32) ++p;
    if (p < n && in_[p] == '-') {
        if (p + 1 >= n) return false;
        if (IsDigit(in_[p + 1])) ++p;
    }
    while (p < n && IsDigit(in_[p])) ++p;
    return p < n;
}

void Parser::OpenGroup() {
    skipCount_ = 0;
    if (stack_.size() >= kMaxStoredDepth) {
        ++overflowDepth_;
        return;
    }
    stack_.push_back(top_);
    top_.ownsDest = false;
    top_.linkResult = false;
    top_.textBox = false;
}

void Parser::CloseGroup() {
    skipCount_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.empty()) return;  // an unbalanced "}"
    FlushText();
    if (top_.ownsDest) EndDestination(top_.dest);
    if (top_.linkResult) sink_.LinkEnd();
    if (top_.textBox && paraOpen_) EndParagraph(top_.para);  // the box's last paragraph ends with it
    if (stack_.size() == 1) lastPara_ = top_.para;           // the last paragraph keeps the formats set last
    top_ = stack_.back();
    stack_.pop_back();
    rootClosed_ = stack_.empty();  // whatever follows the document's last brace is not shown
}

void Parser::StartDestination(Dest d) {
    FlushText();
    top_.dest = d;
    top_.ownsDest = true;
    if (d == Dest::FontTable || d == Dest::ColorTable) entryBytes_.clear(), entrySet_ = false;
    if (d == Dest::Picture) {
        picture_ = RtfPicture{};
        picW_ = picH_ = 0;
        scaleX_ = scaleY_ = 100;
        nibble_ = -1;
    }
    if (d == Dest::FieldInstruction) fieldInstruction_.clear();
    if (d == Dest::ListLevel) {
        listLevels_.emplace_back();
        levelUnits_.clear();
        levelFont_ = -1;
    }
}

void Parser::EndDestination(Dest d) {
    switch (d) {
    case Dest::FontTable:
        EndFontEntry();
        break;
    case Dest::Picture:
        EndPicture();
        break;
    case Dest::ListTable:
        EndList();
        break;
    case Dest::ListLevel:
        EndListLevel();
        break;
    default:
        break;
    }
}

void Parser::ControlSequence() {
    if (pos_ >= in_.size()) return;
    const uint8_t c = static_cast<uint8_t>(in_[pos_]);
    if (!IsLetter(c)) {
        ++pos_;
        ControlSymbol(c);
        return;
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(static_cast<uint8_t>(in_[pos_])) && pos_ - start < 32) ++pos_;
    const std::string_view name = in_.substr(start, pos_ - start);
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
        hasParam = true;
        if (param < INT_MAX) param = param * 10 + (in_[pos_] - '0');
        ++pos_;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    param = std::min<long long>(param, INT_MAX);
    if (negative) param = -param;
    ControlWord(name, hasParam, static_cast<int>(param));
}

void Parser::ControlSymbol(uint8_t c) {
    switch (c) {
    case '\'': {
        int hi = pos_ < in_.size() ? HexValue(static_cast<uint8_t>(in_[pos_])) : -1;
        if (hi < 0) return;  // a broken escape shows nothing
        ++pos_;
        const int lo = pos_ < in_.size() ? HexValue(static_cast<uint8_t>(in_[pos_])) : -1;
        if (lo < 0) return;  // half an escape shows nothing either
        ++pos_;
        const uint8_t byte = static_cast<uint8_t>(hi << 4 | lo);
        if (top_.dest == Dest::Picture) return;  // escapes carry no picture data
        AppendByte(byte);
        return;
    }
    case '*':
        pendingIgnorable_ = true;
        return;
    case '\r':
    case '\n':
        ControlWord("par", false, 0);
        return;
    case '~':
        AppendChar(u'\u00A0');
        return;
    case '_':
        AppendChar(u'\u2011');
        return;
    case '-':  // an optional hyphen is not shown
    case ':':
    case '|':
        SkipOne();
        return;
    case '\\':
    case '{':
    case '}':
        AppendByte(c);
        return;
    default:
        SkipOne();
        return;
    }
}

// \binN: N raw bytes follow; more than are left takes what is left.
void Parser::SkipBinary(int count) {
    binToPicture_ = top_.dest == Dest::Picture && skipCount_ == 0;
    skipCount_ = 0;
    TakeBinary(static_cast<size_t>(std::max(count, 0)));
}

// Takes `count` raw bytes, or what there is; when more input follows, the
// rest is taken from it. False when the bytes ran out first.
bool Parser::TakeBinary(size_t count) {
    const size_t n = std::min(count, in_.size() - pos_);
    if (binToPicture_) picture_.data.append(in_.data() + pos_, qsizetype(n));
    pos_ += n;
    binLeft_ = final_ ? 0 : count - n;
    return binLeft_ == 0;
}

}  // namespace qbx::rtf
