#include "ProgressiveLoader.h"

#include <QTimer>
#include <utility>
#include <variant>
#include <vector>

#include "BodyText.h"
#include "LinkDetection.h"
#include "RtfDocumentSink.h"
#include "RtfReader.h"

namespace qbx {

// The RTF reader's events, kept to be replayed into a document later.
class RtfEventLog : public RtfSink {
public:
    struct TextEvent {
        QString text;
        RtfCharFormat chr;
        RtfParaFormat para;
    };
    struct LineEvent {
        RtfCharFormat chr;
        RtfParaFormat para;
    };
    struct ParaEvent {
        RtfParaFormat para;
    };
    struct CellEvent {
        RtfParaFormat para;
    };
    struct RowEvent {
        int cells;
    };
    struct PictureEvent {
        RtfPicture picture;
        RtfCharFormat chr;
        RtfParaFormat para;
    };
    struct LinkStartEvent {
        QString url;
    };
    struct LinkEndEvent {};
    using Event =
        std::variant<TextEvent, LineEvent, ParaEvent, CellEvent, RowEvent, PictureEvent, LinkStartEvent, LinkEndEvent>;

    void Begin(const RtfTables& tables) override { source_ = &tables; }
    // The reader's tables as far as it has read them (its font and colour
    // tables come first), while it lives.
    const RtfTables& ReaderTables() const { return source_ ? *source_ : tables; }
    void Text(const QString& t, const RtfCharFormat& c, const RtfParaFormat& p) override {
        events.push_back(TextEvent{t, c, p});
    }
    void LineBreak(const RtfCharFormat& c, const RtfParaFormat& p) override { events.push_back(LineEvent{c, p}); }
    void ParagraphEnd(const RtfParaFormat& p) override { events.push_back(ParaEvent{p}); }
    void CellEnd(const RtfParaFormat& p) override { events.push_back(CellEvent{p}); }
    void RowEnd(int cells) override { events.push_back(RowEvent{cells}); }
    void Picture(const RtfPicture& pic, const RtfCharFormat& c, const RtfParaFormat& p) override {
        events.push_back(PictureEvent{pic, c, p});
    }
    void LinkStart(const QString& url) override { events.push_back(LinkStartEvent{url}); }
    void LinkEnd() override { events.push_back(LinkEndEvent{}); }
    void Finish(const RtfParaFormat& last) override {
        lastPara = last;
        tables = *source_;  // the reader's tables end with it
    }

    // Replays events [from, from + count) into `sink`; returns where it stopped.
    size_t Replay(RtfSink& sink, size_t from, size_t count) const {
        const size_t end = std::min(events.size(), from + count);
        for (size_t i = from; i < end; ++i) {
            std::visit(
                [&sink](const auto& e) {
                    using T = std::decay_t<decltype(e)>;
                    if constexpr (std::is_same_v<T, TextEvent>)
                        sink.Text(e.text, e.chr, e.para);
                    else if constexpr (std::is_same_v<T, LineEvent>)
                        sink.LineBreak(e.chr, e.para);
                    else if constexpr (std::is_same_v<T, ParaEvent>)
                        sink.ParagraphEnd(e.para);
                    else if constexpr (std::is_same_v<T, CellEvent>)
                        sink.CellEnd(e.para);
                    else if constexpr (std::is_same_v<T, RowEvent>)
                        sink.RowEnd(e.cells);
                    else if constexpr (std::is_same_v<T, PictureEvent>)
                        sink.Picture(e.picture, e.chr, e.para);
                    else if constexpr (std::is_same_v<T, LinkStartEvent>)
                        sink.LinkStart(e.url);
                    else
                        sink.LinkEnd();
                },
                events[i]);
        }
        return end;
    }

    std::vector<Event> events;
    RtfTables tables;
    RtfParaFormat lastPara;

private:
    const RtfTables* source_ = nullptr;
};

// Passes everything on, the text converted to a Chinese script on its way.
class ScriptSink : public RtfSink {
public:
    ScriptSink(RtfSink& target, ChineseScript script) : target_(target), script_(script) {}
    void Begin(const RtfTables& tables) override { target_.Begin(tables); }
    void Text(const QString& t, const RtfCharFormat& c, const RtfParaFormat& p) override {
        target_.Text(ConvertScript(script_, t), c, p);
    }
    void LineBreak(const RtfCharFormat& c, const RtfParaFormat& p) override { target_.LineBreak(c, p); }
    void ParagraphEnd(const RtfParaFormat& p) override { target_.ParagraphEnd(p); }
    void CellEnd(const RtfParaFormat& p) override { target_.CellEnd(p); }
    void RowEnd(int cells) override { target_.RowEnd(cells); }
    void Picture(const RtfPicture& pic, const RtfCharFormat& c, const RtfParaFormat& p) override {
        target_.Picture(pic, c, p);
    }
    void LinkStart(const QString& url) override { target_.LinkStart(url); }
    void LinkEnd() override { target_.LinkEnd(); }
    void Finish(const RtfParaFormat& last) override { target_.Finish(last); }

private:
    RtfSink& target_;
    ChineseScript script_;
};

struct ProgressiveLoader::State {
    QPointer<QTextDocument> doc;
    RtfEventLog log;
    std::unique_ptr<DocumentSink> sink;
    std::unique_ptr<RtfSink> converting;  // in front of `sink` when the view shows another script
    RtfSink& Target() { return converting ? *converting : *sink; }
    size_t next = 0;
    int linkedBlocks = 0;  // blocks whose links are marked

    BodyPieces pieces;
    bool inputDone = false;
    TextEncoding encoding = TextEncoding::Gb18030;
    std::unique_ptr<RtfStreamReader> rtf;  // an RTF body's reader; a plain body has none
    std::string plainPending;              // a plain body's bytes after its last line end

    // Plain text: a paragraph per line.
    void AddPlainLines(std::string_view bytes) {
        const QString text = PlainBodyText(bytes, encoding);
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = text.indexOf(u'\n', start);
            const QString line = text.mid(start, end < 0 ? -1 : end - start);
            if (!line.isEmpty()) log.events.push_back(RtfEventLog::TextEvent{line, {}, {}});
            if (end < 0) break;
            log.events.push_back(RtfEventLog::ParaEvent{});
            start = end + 1;
        }
    }

    // Whole lines go in as they arrive; a CR at a piece's end may be the
    // first half of a CR LF, and a line end never splits a character.
    void FeedPlain(std::string_view piece) {
        plainPending.append(piece);
        size_t cut = plainPending.find_last_of("\r\n");
        if (cut != std::string::npos && cut + 1 == plainPending.size() && plainPending[cut] == '\r')
            cut = cut == 0 ? std::string::npos : plainPending.find_last_of("\r\n", cut - 1);
        if (cut == std::string::npos) return;
        AddPlainLines(std::string_view(plainPending).substr(0, cut + 1));
        plainPending.erase(0, cut + 1);
    }
};

ProgressiveLoader::ProgressiveLoader(QObject* parent) : QObject(parent) {}
ProgressiveLoader::~ProgressiveLoader() = default;

bool ProgressiveLoader::Loading() const { return state_ != nullptr; }

void ProgressiveLoader::Cancel() { state_.reset(); }

BodyKind ProgressiveLoader::Start(QTextDocument* doc, std::string_view body, TextEncoding encoding,
                                  ChineseScript script) {
    auto given = std::make_shared<std::string>(body);
    return Start(
        doc, [given] { return std::exchange(*given, std::string()); }, encoding, script);
}

BodyKind ProgressiveLoader::Start(QTextDocument* doc, BodyPieces pieces, TextEncoding encoding, ChineseScript script) {
    Cancel();
    auto state = std::make_unique<State>();
    state->pieces = std::move(pieces);
    state->encoding = encoding;
    // The loading rule needs the body's first five bytes.
    std::string head;
    while (head.size() < 5) {
        const std::string piece = state->pieces();
        if (piece.empty()) {
            state->inputDone = true;
            break;
        }
        head += piece;
    }
    const bool rtf = LooksLikeRtf(head);
    if (rtf) {
        state->rtf = std::make_unique<RtfStreamReader>(state->log, CodePageOf(encoding));
        state->rtf->Feed(head);
        if (state->inputDone) state->rtf->Finish();
    } else {
        state->FeedPlain(head);
        if (state->inputDone) state->AddPlainLines(std::exchange(state->plainPending, std::string()));
    }
    doc->clear();
    state->doc = doc;
    state->sink = std::make_unique<DocumentSink>(*doc, page_);
    if (script != ChineseScript::Stored) state->converting = std::make_unique<ScriptSink>(*state->sink, script);
    state->Target().Begin(state->log.ReaderTables());
    state_ = std::move(state);
    Step();  // the first screenful now
    return rtf ? BodyKind::Rtf : BodyKind::Plain;
}

// Reads the next piece into the event list; false once the body is done.
bool ProgressiveLoader::ReadMore() {
    State& s = *state_;
    if (s.inputDone) return false;
    const std::string piece = s.pieces();
    if (piece.empty()) {
        s.inputDone = true;
        if (s.rtf)
            s.rtf->Finish();
        else
            s.AddPlainLines(std::exchange(s.plainPending, std::string()));
        return false;
    }
    if (s.rtf)
        s.rtf->Feed(piece);
    else
        s.FeedPlain(piece);
    return true;
}

void ProgressiveLoader::Step() {
    if (!state_) return;
    State& s = *state_;
    if (!s.doc) {
        state_.reset();
        return;
    }
    const size_t count = s.next == 0 ? kFirstEvents : kStepEvents;
    while (s.log.events.size() < s.next + count && ReadMore()) {
    }
    QTextCursor edit(s.doc);
    edit.beginEditBlock();
    s.next = s.log.Replay(s.Target(), s.next, count);
    const bool done = s.inputDone && s.next >= s.log.events.size();
    if (done) s.Target().Finish(s.log.lastPara);
    edit.endEditBlock();
    // Links of the finished blocks (the last may still grow).
    const int complete = done ? s.doc->blockCount() : s.doc->blockCount() - 1;
    if (complete > s.linkedBlocks) {
        DetectLinks(*s.doc, s.linkedBlocks, complete);
        s.linkedBlocks = complete;
    }
    if (done) {
        state_.reset();
        emit Finished();
        return;
    }
    // The next steps run from the event loop: a failure there ends the loading
    // and is reported, instead of passing through Qt's event delivery.
    QTimer::singleShot(0, this, [this] {
        try {
            Step();
        } catch (const std::exception& e) {
            state_.reset();
            emit Failed(QString::fromLocal8Bit(e.what()));
        }
    });
}

void ProgressiveLoader::Finish() {
    while (state_) {
        const size_t before = state_->next;
        Step();
        if (state_ && state_->next == before) break;
    }
}

}  // namespace qbx
