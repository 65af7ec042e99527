// Feeds arbitrary bytes to the loading rule: the RTF reader building a
// document and the displayed-text fast path, then the RTF writer. The same
// bytes handed over in pieces (as a stored body is read) must show the same
// text. The last byte picks the document encoding, the first the piece size.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/BodyText.h"
#include "text/ContentLoader.h"
#include "text/ProgressiveLoader.h"
#include "text/RtfWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto encoding = static_cast<qbx::TextEncoding>(size == 0 ? 0 : data[size - 1] % 4);
    QTextDocument doc;
    qbx::LoadBody(doc, body, encoding);
    const QString fast = qbx::BodyDisplayedText(body, encoding);
    (void)fast;

    const size_t step = 1 + (size == 0 ? 0 : data[0] % 61);
    size_t at = 0;
    QTextDocument streamed;
    qbx::ProgressiveLoader loader;
    loader.Start(
        &streamed,
        [&] {
            const std::string piece(body.substr(std::min(at, size), step));
            at += step;
            return piece;
        },
        encoding);
    loader.Finish();
    if (streamed.toPlainText() != doc.toPlainText()) std::abort();

    const QByteArray rtf = qbx::WriteRtf(doc);
    QTextDocument again;
    qbx::LoadBody(again, std::string_view(rtf.data(), static_cast<size_t>(rtf.size())), qbx::TextEncoding::Gb18030);
    return 0;
}
