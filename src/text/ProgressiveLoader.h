// Shows a long body at once: the RTF is read into a compact list of events
// (as fast as taking its plain text), the first screenful is put into the
// document straight away, and the rest follows in short steps from the event
// loop. Finish() completes it at once when something needs the whole text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextDocument>
#include <memory>
#include <string_view>

#include "ChineseScript.h"
#include "ContentLoader.h"

namespace qbx {

class RtfEventLog;

class ProgressiveLoader : public QObject {
    Q_OBJECT
public:
    explicit ProgressiveLoader(QObject* parent = nullptr);
    ~ProgressiveLoader() override;

    // Starts loading `body` into `doc` by the loading rule; returns how it is read.
    // Text goes in converted to `script`.
    BodyKind Start(QTextDocument* doc, std::string_view body, TextEncoding encoding,
                   ChineseScript script = ChineseScript::Stored);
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
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qbx
