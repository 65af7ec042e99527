// The document layer's English messages as the error report shows them: in
// the window's language, every part of a composed message translated.
#include <gtest/gtest.h>

#include "dialogs/ErrorReportDialog.h"
#include "settings/IniFile.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {
namespace {

// The message table as the carried English language file fills it.
void UseEnglishMessages() {
    const IniFile ini = IniFile::FromText(QString::fromUtf8(EnglishLanguageFile()));
    for (int i = 0; i < kMessageCount; ++i)
        Language::Current().SetMessage(static_cast<Msg>(i),
                                       ini.ReadString(QStringLiteral("Strings"), QString::number(i), "(missing)"));
}

struct Case {
    const char* english;
    const char* chinese;
};

// One of each shape the document layer raises, as it raises them.
const Case kCases[] = {
    {"damaged document: body of the node at position 120 at position 124 (900 bytes) runs past the end of the file "
     "(500 bytes)",
     "文档已损坏：位置 124 处的位置 120 处节点的正文（900 字节）超出了文件末尾（文件共 500 字节）"},
    {"damaged document: body of the node at position 7: compressed block declares 4000000 bytes, more than its 12 "
     "compressed bytes can hold",
     "文档已损坏：位置 7 处节点的正文：压缩块声明了 4000000 字节，超出其 12 个压缩字节所能容纳的"},
    {"damaged document: data of attachment \"a.txt\" at position 40: compressed data is invalid (incorrect header "
     "check)",
     "文档已损坏：位置 40 处附件“a.txt”的数据：压缩数据无效（incorrect header check）"},
    {"damaged document: data of attachment \"b\" at position 9 shares its stored bytes with the data of attachment "
     "\"a\" at position 9",
     "文档已损坏：位置 9 处附件“b”的数据与位置 9 处附件“a”的数据共用存储的字节"},
    {"damaged document: catalog at position 300 has a negative entry count (-2)",
     "文档已损坏：位置 300 处的目录的条目数为负数（-2）"},
    {"damaged document: attachment table at position 64: entry 2 of 5 runs past the end of the file",
     "文档已损坏：位置 64 处的附件表：第 2 个条目（共 5 个）超出了文件末尾"},
    {"damaged document: header at position 0 runs past the end of the file",
     "文档已损坏：位置 0 处的文件头超出了文件末尾"},
    {"damaged document: the document offset 999 lies beyond the end of the file",
     "文档已损坏：文档偏移 999 超出了文件末尾"},
    {"body of the node at position 8 holds 70000000 bytes; more than 64 MiB is not read at once",
     "位置 8 处节点的正文有 70000000 字节；超过 64 MiB 的内容不会一次读入"},
    {"cannot write the file \"/full/a.txt\": No space left on device", "无法写入文件“/full/a.txt”：设备上没有空间"},
    {"cannot create the file \"/ro/a.txt\": Permission denied", "无法创建文件“/ro/a.txt”：权限不够"},
    {"cannot read node record at position 88 of \"/d/x.qbx\": Input/output error",
     "无法读取“/d/x.qbx”中的位置 88 处的节点记录：输入/输出错误"},
    {"out of memory inflating body of the node at position 3", "解压位置 3 处节点的正文时内存不足"},
    {"articles that could not be read: 4", "有 4 篇文章无法读取"},
    {"something no shape knows", "something no shape knows"},
};

TEST(ErrorTextTest, DocumentMessagesSpeakTheWindowsLanguage) {
    ResetMessageTable();
    for (const Case& c : kCases) EXPECT_EQ(ErrorText(c.english).toStdString(), std::string(c.chinese)) << c.english;
    // The English table gives back the very text the document layer raised.
    UseEnglishMessages();
    for (const Case& c : kCases) EXPECT_EQ(ErrorText(c.english).toStdString(), std::string(c.english));
    ResetMessageTable();
}

// A path or name that holds a placeholder or a shape's words stays as it is.
TEST(ErrorTextTest, NamesAreNeverTranslatedOrExpanded) {
    ResetMessageTable();
    EXPECT_EQ(ErrorText("cannot write the file \"/tmp/%1 header\": File exists").toStdString(),
              "无法写入文件“/tmp/%1 header”：文件已存在");
    EXPECT_EQ(ErrorText("damaged document: data of attachment \"header\" at position 5 runs past the end of the file")
                  .toStdString(),
              "文档已损坏：位置 5 处附件“header”的数据超出了文件末尾");
}

// The progress label keeps the blank between its words and the article,
// which a language file's value would lose at its end.
TEST(ErrorTextTest, TheEnglishProgressLabelKeepsItsBlank) {
    UseEnglishMessages();
    EXPECT_EQ(Message(Msg::SearchingNode).arg(QString::fromUtf8("他调平")), QString::fromUtf8("Now Searching 他调平"));
    ResetMessageTable();
    EXPECT_EQ(Message(Msg::SearchingNode).arg(QString::fromUtf8("他调平")), QString::fromUtf8("正在查找 他调平"));
}

}  // namespace
}  // namespace qbx
