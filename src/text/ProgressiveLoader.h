// Shows a long body at once: the body is read piece by piece, each piece's
// RTF into a compact list of events, until the first screenful can go into
// the document; the rest is read and put in in short steps from the event
// loop. Finish() completes it at once when something needs the whole text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ChineseScript.h"
#include "ContentLoader.h"
#include "PageStyle.h"

namespace qbx {

class RtfEventLog;

class ProgressiveLoader : public QObject {
    Q_OBJECT
public:
    explicit ProgressiveLoader(QObject* parent = nullptr);
    ~ProgressiveLoader() override;

    // The body's bytes, a piece per call; an empty piece ends it. A damaged
    // piece raises (at Start, or reported through Failed later).
    using BodyPieces = std::function<std::string()>;

    // Starts loading the body into `doc` by the loading rule; returns how it
    // is read. Text goes in converted to `script`.
    BodyKind Start(QTextDocument* doc, BodyPieces pieces, TextEncoding encoding,
                   ChineseScript script = ChineseScript::Stored);
    // The same for a body at hand.
    BodyKind Start(QTextDocument* doc, std::string_view body, TextEncoding encoding,
                   ChineseScript script = ChineseScript::Stored);
    // The page the bodies started from now on go on: text colours kept
    // readable on its background, lines at its height.
    void SetPageStyle(const PageStyle& page) { page_ = page; }
    const PageStyle& Style() const { return page_; }
    // Puts in everything that is still missing.
    void Finish();
    bool Loading() const;
    // Forgets a load in progress (the document is being replaced).
    void Cancel();

    // How much goes in before Start returns, and per step afterwards.
    static constexpr size_t kFirstEvents = 400;
    static constexpr size_t kStepEvents = 4000;

signals:
    void Finished();
    // A step run from the event loop failed (out of memory); loading stopped.
    void Failed(const QString& message);

private:
    void Step();
    bool ReadMore();
    struct State;
    std::unique_ptr<State> state_;
    PageStyle page_;
};

}  // namespace qbx
