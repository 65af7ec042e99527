#include "Messages.h"

#include "Localization.h"

#include <QFile>

// Resources of a static library are registered by name, from outside any namespace.
static void InitSettingsResources() { Q_INIT_RESOURCE(settings); }

namespace qbx {

const QStringList& BuiltInMessages() {
    static const QStringList messages = {
        QStringLiteral("Quirebox文档"),
        QStringLiteral("Quirebox 阅读器"),
        QStringLiteral("Quirebox文件(*.qbx)|*.qbx"),
        QStringLiteral("另存为"),
        QStringLiteral("打开"),
        QStringLiteral("附件"),
        QStringLiteral("文本文件(*.txt)|*.txt"),
        QStringLiteral("Rtf 文件(*.rtf)|*.rtf"),
        QStringLiteral("所有文件|*.*"),
        QStringLiteral("记录数："),
        QStringLiteral("记录长度："),
        QStringLiteral("行:"),
        QStringLiteral("列:"),
        QStringLiteral("标题检索："),
        QStringLiteral("局部检索："),
        QStringLiteral("全文检索："),
        QStringLiteral("关键字检索"),
        QStringLiteral("正在查找 "),
        QStringLiteral("(只读)"),
        QStringLiteral("请输入密码："),
        QStringLiteral("请选择目录："),
        QStringLiteral("Quirebox，你收集资料的好帮手"),
        QStringLiteral("检索出错"),
        QStringLiteral("你选择的节点必须有子节点"),
        QStringLiteral("你必须选择一个节点"),
        QStringLiteral("回收站"),
        QStringLiteral("出错日期"),
        QStringLiteral("Quirebox版本"),
        QStringLiteral("出错信息"),
        QStringLiteral("当前用法"),
        QStringLiteral("未发现匹配文本"),
        QStringLiteral("Quirebox打开密码错误！"),
        QStringLiteral("警告"),
        QStringLiteral("要导出的目录已存在"),
        QStringLiteral("打开Quirebox失败，请检查Quirebox是否已经打开？"),
        QStringLiteral("Quirebox不存在，可能是Quirebox已经移走或删除！"),
        QStringLiteral("EXE文件已经存在，是否要覆盖它？"),
        QStringLiteral("生成EXE时发生错误！"),
        QStringLiteral("EXE文件已经产生成功，是否现在要运行？"),
        QStringLiteral("这个附件无法在这里显示。"),
        QStringLiteral("用系统中的程序打开 %1"),
        QStringLiteral("转换文档"),
        QStringLiteral("EPUB 电子书(*.epub)|*.epub"),
        QStringLiteral("HTML 网站，一个文件夹(*)|*"),
        QStringLiteral("正在转换：第 %1 篇，共 %2 篇"),
        QStringLiteral("已转换为 %1。现在打开它吗？"),
        QStringLiteral("有 %1 篇损坏的文章没有转入："),
        QStringLiteral("%1 已经存在。要替换它吗？"),
        QStringLiteral("PDF 文档(*.pdf)|*.pdf"),
        QStringLiteral("书库"),
        QStringLiteral("正在索引：第 %1 个文档，共 %2 个"),
        QStringLiteral("已索引 %1 个文档，%2 个未变，移除 %3 个；未索引：%4 个有密码，%5 个已损坏"),
        QStringLiteral("书库还没有文件夹。请在“选项”的“书库”页上添加。"),
        QStringLiteral("书库尚未建立索引。请单击“立即索引”。"),
        QStringLiteral("%1 个文档，%2 篇文章"),
        QStringLiteral("未索引：有密码"),
        QStringLiteral("未索引：已损坏（%1）"),
        QStringLiteral("选择书库文件夹"),
        QStringLiteral("找到 %1 篇文章"),
        QStringLiteral("以下文件没有写成："),
        QStringLiteral("%1 不是普通文件。"),
        QStringLiteral("无法保存设置文件 %1，原来的文件保持不变。"),
        // the search progress label: message 17's words, a blank and the article
        QStringLiteral("正在查找 %1"),
        QStringLiteral("字体"),
        QStringLiteral("颜色(&C)..."),
        QStringLiteral("文件夹"),
        // errors of the document layer, by their English shape
        QStringLiteral("文档已损坏：%1"),
        QStringLiteral("%1：压缩块短于其 4 字节的长度"),
        QStringLiteral("%1：压缩块声明了 %2 字节，超出其 %3 个压缩字节所能容纳的"),
        QStringLiteral("%1：压缩数据在声明的 %3 字节中只到第 %2 字节就结束了"),
        QStringLiteral("%1：压缩数据无效（%2）"),
        QStringLiteral("%1：压缩数据无效"),
        QStringLiteral("%1：压缩数据在 %3 字节中的第 %2 字节后中断"),
        QStringLiteral("文档偏移 %1 超出了文件末尾"),
        QStringLiteral("%1的位置为负数（%2）"),
        QStringLiteral("%1的长度为负数（%2）"),
        QStringLiteral("%1（%2 字节）超出了文件末尾（文件共 %3 字节）"),
        QStringLiteral("%1超出了文件末尾"),
        QStringLiteral("%1的条目数为负数（%2）"),
        QStringLiteral("%1：第 %2 个条目（共 %3 个）超出了文件末尾"),
        QStringLiteral("%1与%2共用存储的字节"),
        QStringLiteral("%1有 %2 字节；超过 %3 MiB 的内容不会一次读入"),
        QStringLiteral("解压%1时内存不足"),
        QStringLiteral("无法读取“%2”中的%1：%3"),
        QStringLiteral("无法创建文件“%1”：%2"),
        QStringLiteral("无法写入文件“%1”：%2"),
        QStringLiteral("无法写入文件“%1”"),
        QStringLiteral("无法打开文档“%1”：%2"),
        QStringLiteral("无法创建文件夹“%1”：%2"),
        QStringLiteral("无法打开文件“%1”"),
        QStringLiteral("无法写入“%1”"),
        QStringLiteral("无法读取“%1”"),
        QStringLiteral("没有第 %1 个附件"),
        QStringLiteral("有 %1 篇文章无法读取"),
        // the parts of a document those errors name
        QStringLiteral("文件头"),
        QStringLiteral("目录"),
        QStringLiteral("目录文本"),
        QStringLiteral("目录条目表"),
        QStringLiteral("节点记录"),
        QStringLiteral("位置 %1 处节点的正文"),
        QStringLiteral("位置 %1 处的附件表"),
        QStringLiteral("位置 %2 处附件“%1”的数据"),
        QStringLiteral("位置 %2 处的%1"),
        // the system's reasons
        QStringLiteral("没有那个文件或目录"),
        QStringLiteral("权限不够"),
        QStringLiteral("设备上没有空间"),
        QStringLiteral("是一个目录"),
        QStringLiteral("不是目录"),
        QStringLiteral("符号连接的层数过多"),
        QStringLiteral("只读文件系统"),
        QStringLiteral("输入/输出错误"),
        QStringLiteral("超出磁盘配额"),
        QStringLiteral("文件已存在"),
        QStringLiteral("不允许的操作"),
    };
    return messages;
}

QString Message(Msg id) { return Language::Current().Message(id); }

void ResetMessageTable() { Language::Current().ResetMessages(); }

QByteArray EnglishLanguageFile() {
    InitSettingsResources();
    QFile f(QStringLiteral(":/quirebox/qbxeng.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace qbx
