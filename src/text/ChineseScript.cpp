/*
 * Converts text between Chinese scripts through OpenCC. A converter is opened once per direction
 * and thread on first use, and it is kept for the thread's life. ConvertScript passes Stored text
 * through and otherwise hands it to that converter. OtherScriptNeedle uses the same conversion to
 * give a search the needle's form in the opposite script.
 */
#include "ChineseScript.h"

#include <opencc/opencc.h>

#include <memory>

namespace qbx {

namespace {

// One converter per thread and direction: OpenCC's tables load once (tens of
// milliseconds), and a converter is not shared between threads.
class Converter {
public:
    explicit Converter(const char* config) : handle_(opencc_open(config)) {}
    ~Converter() {
        if (Ready()) opencc_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // opencc_open gives (opencc_t)-1 when it fails. A converter in that state returns its input
    // unchanged and is never closed.
    bool Ready() const { return handle_ != reinterpret_cast<opencc_t>(-1); }

    QString Convert(const QString& text) const {
        if (!Ready() || text.isEmpty()) return text;
        const QByteArray utf8 = text.toUtf8();
        char* out = opencc_convert_utf8(handle_, utf8.constData(), static_cast<size_t>(utf8.size()));
        // A null result from OpenCC leaves the text as given.
        if (!out) return text;
        QString converted = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        return converted;
    }

private:
    opencc_t handle_;
};

const Converter& ConverterFor(ChineseScript script) {
    thread_local std::unique_ptr<Converter> toSimplified, toTraditional;
    auto& slot = script == ChineseScript::Simplified ? toSimplified : toTraditional;
    // Simplified uses the traditional-to-simplified tables and Traditional the reverse. A failed
    // load stays in its slot, so this thread does not retry it.
    if (!slot) slot = std::make_unique<Converter>(script == ChineseScript::Simplified ? "t2s.json" : "s2t.json");
    return *slot;
}

}  // namespace

std::optional<ChineseScript> ChineseScriptNamed(std::string_view name) {
    if (name == "stored") return ChineseScript::Stored;
    if (name == "simplified") return ChineseScript::Simplified;
    if (name == "traditional") return ChineseScript::Traditional;
    return std::nullopt;
}

QString ConvertScript(ChineseScript script, const QString& text) {
    if (script == ChineseScript::Stored) return text;
    return ConverterFor(script).Convert(text);
}

std::optional<QString> OtherScriptNeedle(ChineseScript script, const QString& needle) {
    if (script == ChineseScript::Stored) return std::nullopt;
    const ChineseScript other =
        script == ChineseScript::Simplified ? ChineseScript::Traditional : ChineseScript::Simplified;
    // As typed, and in both scripts: 学 typed in a traditional view finds 學 and 学.
    QString converted = ConvertScript(other, needle);
    // In a traditional view, 學 converts to 学 and that is returned. 学 converts to itself, so the
    // traditional form 學 is tried next.
    if (converted == needle) converted = ConvertScript(script, needle);
    if (converted == needle) return std::nullopt;
    return converted;
}

}  // namespace qbx
