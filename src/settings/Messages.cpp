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
