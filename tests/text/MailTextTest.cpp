/*
 * Checks OnePartMailText on single-part messages. The result keeps the header lines other than
 * Content-Type and Content-Transfer-Encoding, with encoded words decoded and folded lines joined
 * by one space. The body is decoded from quoted-printable or base64 into LF text, and HTML is
 * reduced to its visible text. Multipart input and input without a header give no value.
 */
#include "text/MailText.h"

#include <gtest/gtest.h>

namespace qbx {
namespace {

// One-part messages in the encodings mail programs write; multipart ones and
// what is no mail give nothing.
TEST(MailTextTest, OnePartMessagesReadAsText) {
    const struct {
        const char* message;
        // An empty string marks a case that must give no value.
        const char* text;  // empty: no text
    } cases[] = {
        {"From: a@b\r\nSubject: hi\r\n\r\nHello\r\nagain", "From: a@b\nSubject: hi\n\nHello\nagain"},
        {"Subject: =?gb2312?B?xOO6ww==?=\r\nContent-Type: text/plain; charset=gb2312\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n=C4=E3=BA=C3 wo=\r\nrld",
         "Subject: 你好\n\n你好 world"},
        {"To: x@y\nSubject: =?utf-8?Q?caf=C3=A9_ok?= =?utf-8?Q?!?=\nContent-Type: text/plain; charset=\"utf-8\"\n"
         "Content-Transfer-Encoding: base64\n\n5Lit5paH\n",
         "To: x@y\nSubject: café ok!\n\n中文"},
        {"From: a@b\r\nContent-Type: text/html\r\n\r\n<p>bold <b>text</b></p><script>alert(1)</script>",
         "From: a@b\n\nbold text"},
        {"Subject: folded\r\n  over two lines\r\n\r\nbody", "Subject: folded over two lines\n\nbody"},
        {"Content-Type: Multipart/Related; boundary=x\r\n\r\n--x\r\n", ""},
        {"no header at all", ""},
    };
    for (const auto& c : cases) {
        const std::optional<QString> text = OnePartMailText(QByteArray(c.message));
        // True when the expected text's first char is the terminating zero, that is, when it is
        // empty.
        if (!*c.text) {
            EXPECT_FALSE(text.has_value()) << c.message;
            continue;
        }
        ASSERT_TRUE(text.has_value()) << c.message;
        // Compared as std::string so that a failure prints readable UTF-8.
        EXPECT_EQ(text->toStdString(), std::string(c.text)) << c.message;
    }
}

}  // namespace
}  // namespace qbx
