// The message table: every user-visible message's name in the code and its
// built-in (simplified Chinese) text, in the order of their numbers in the
// language files' [Strings] section. The enum, the count and the built-in
// texts all come from this one list.
#pragma once

// X(name, built-in text)
#define QBX_MESSAGES(X)                                                                                     \
    X(DocumentKind, "Quirebox文档")                                                                         \
    X(ProgramName, "Quirebox 阅读器")                                                                       \
    X(OpenFilter, "Quirebox文件(*.qbx)|*.qbx")                                                              \
    X(SaveAsTitle, "另存为")                                                                                \
    X(OpenTitle, "打开")                                                                                    \
    X(Attachments, "附件")                                                                                  \
    X(TextFilter, "文本文件(*.txt)|*.txt")                                                                  \
    X(RtfFilter, "Rtf 文件(*.rtf)|*.rtf")                                                                   \
    X(AllFilesFilter, "所有文件|*.*")                                                                       \
    X(NodeCountLabel, "记录数：")                                                                           \
    X(ContentLengthLabel, "记录长度：")                                                                     \
    X(LineLabel, "行:")                                                                                     \
    X(ColumnLabel, "列:")                                                                                   \
    X(TitleSearchLabel, "标题检索：")                                                                       \
    X(LocalSearchLabel, "局部检索：")                                                                       \
    X(FullTextSearchLabel, "全文检索：")                                                                    \
    X(KeywordSearchLabel, "关键字检索")                                                                     \
    X(SearchingNow, "正在查找 ")                                                                            \
    X(ReadOnlyMark, "(只读)")                                                                               \
    X(EnterPassword, "请输入密码：")                                                                        \
    X(ChooseFolder, "请选择目录：")                                                                         \
    X(Slogan, "Quirebox，你收集资料的好帮手")                                                               \
    X(SearchError, "检索出错")                                                                              \
    X(NodeNeedsChildren, "你选择的节点必须有子节点")                                                        \
    X(MustSelectNode, "你必须选择一个节点")                                                                 \
    X(RecycleBin, "回收站")                                                                                 \
    X(ErrorDate, "出错日期")                                                                                \
    X(ProgramVersion, "Quirebox版本")                                                                       \
    X(ErrorMessage, "出错信息")                                                                             \
    X(CurrentUse, "当前用法")                                                                               \
    X(TextNotFound, "未发现匹配文本")                                                                       \
    X(WrongPassword, "Quirebox打开密码错误！")                                                              \
    X(Warning, "警告")                                                                                      \
    X(ExportFolderExists, "要导出的目录已存在")                                                             \
    X(CannotOpenDocument, "打开Quirebox失败，请检查Quirebox是否已经打开？")                                 \
    X(DocumentMissing, "Quirebox不存在，可能是Quirebox已经移走或删除！")                                    \
    X(ExeExists, "EXE文件已经存在，是否要覆盖它？")                                                         \
    X(ExeFailed, "生成EXE时发生错误！")                                                                     \
    X(ExeMadeRunNow, "EXE文件已经产生成功，是否现在要运行？")                                               \
    X(CannotShowAttachment, "这个附件无法在这里显示。")                                                     \
    X(OpenWithProgram, "用系统中的程序打开 %1")                                                             \
    X(ConvertTitle, "转换文档")                                                                             \
    X(EpubFilter, "EPUB 电子书(*.epub)|*.epub")                                                             \
    X(HtmlFilter, "HTML 网站，一个文件夹(*)|*")                                                             \
    X(Converting, "正在转换：第 %1 篇，共 %2 篇")                                                           \
    X(ConvertedOpenIt, "已转换为 %1。现在打开它吗？")                                                       \
    X(ConvertedWithDamage, "有 %1 篇损坏的文章没有转入：")                                                  \
    X(ReplaceExisting, "%1 已经存在。要替换它吗？")                                                         \
    X(PdfFilter, "PDF 文档(*.pdf)|*.pdf")                                                                   \
    X(LibraryTitle, "书库")                                                                                 \
    X(LibraryIndexing, "正在索引：第 %1 个文档，共 %2 个")                                                  \
    X(LibraryIndexed, "已索引 %1 个文档，%2 个未变，移除 %3 个；未索引：%4 个有密码，%5 个已损坏")          \
    X(LibraryNoFolders, "书库还没有文件夹。请在“选项”的“书库”页上添加。")                                   \
    X(LibraryNotIndexed, "书库尚未建立索引。请单击“立即索引”。")                                            \
    X(LibraryArticles, "%1 个文档，%2 篇文章")                                                              \
    X(LibraryPassword, "未索引：有密码")                                                                    \
    X(LibraryDamaged, "未索引：已损坏（%1）")                                                               \
    X(LibraryChooseFolder, "选择书库文件夹")                                                                \
    X(LibraryHits, "找到 %1 篇文章")                                                                        \
    X(FilesNotWritten, "以下文件没有写成：")                                                                \
    X(NotARegularFile, "%1 不是普通文件。")                                                                 \
    X(SettingsNotSaved, "无法保存设置文件 %1，原来的文件保持不变。")                                        \
    /* the search progress label: message 17's words, a blank and the article */                            \
    X(SearchingNode, "正在查找 %1")                                                                         \
    X(FontDialogTitle, "字体")                                                                              \
    X(FontColorButton, "颜色(&C)...")                                                                       \
    X(FolderType, "文件夹")                                                                                 \
    /* errors of the document layer, by their English shape */                                              \
    X(ErrDamaged, "文档已损坏：%1")                                                                         \
    X(ErrShortCompressedBlock, "%1：压缩块短于其 4 字节的长度")                                             \
    X(ErrDeclaresTooMuch, "%1：压缩块声明了 %2 字节，超出其 %3 个压缩字节所能容纳的")                       \
    X(ErrEndsEarly, "%1：压缩数据在声明的 %3 字节中只到第 %2 字节就结束了")                                 \
    X(ErrInvalidBecause, "%1：压缩数据无效（%2）")                                                          \
    X(ErrInvalid, "%1：压缩数据无效")                                                                       \
    X(ErrBreaksOff, "%1：压缩数据在 %3 字节中的第 %2 字节后中断")                                           \
    X(ErrOffsetBeyondEnd, "文档偏移 %1 超出了文件末尾")                                                     \
    X(ErrNegativePosition, "%1的位置为负数（%2）")                                                          \
    X(ErrNegativeLength, "%1的长度为负数（%2）")                                                            \
    X(ErrPastEndSized, "%1（%2 字节）超出了文件末尾（文件共 %3 字节）")                                     \
    X(ErrPastEnd, "%1超出了文件末尾")                                                                       \
    X(ErrNegativeEntryCount, "%1的条目数为负数（%2）")                                                      \
    X(ErrEntryPastEnd, "%1：第 %2 个条目（共 %3 个）超出了文件末尾")                                        \
    X(ErrSharesBytes, "%1与%2共用存储的字节")                                                               \
    X(ErrTooLarge, "%1有 %2 字节；超过 %3 MiB 的内容不会一次读入")                                          \
    X(ErrOutOfMemory, "解压%1时内存不足")                                                                   \
    X(ErrCannotReadOf, "无法读取“%2”中的%1：%3")                                                            \
    X(ErrCannotCreateFile, "无法创建文件“%1”：%2")                                                          \
    X(ErrCannotWriteFileBecause, "无法写入文件“%1”：%2")                                                    \
    X(ErrCannotWriteFile, "无法写入文件“%1”")                                                               \
    X(ErrCannotOpenDocument, "无法打开文档“%1”：%2")                                                        \
    X(ErrCannotCreateFolder, "无法创建文件夹“%1”：%2")                                                      \
    X(ErrCannotOpenFile, "无法打开文件“%1”")                                                                \
    X(ErrCannotWrite, "无法写入“%1”")                                                                       \
    X(ErrCannotRead, "无法读取“%1”")                                                                        \
    X(ErrNoAttachment, "没有第 %1 个附件")                                                                  \
    X(ErrUnreadableArticles, "有 %1 篇文章无法读取")                                                        \
    /* the parts of a document those errors name */                                                         \
    X(PartHeader, "文件头")                                                                                 \
    X(PartCatalog, "目录")                                                                                  \
    X(PartCatalogText, "目录文本")                                                                          \
    X(PartCatalogEntries, "目录条目表")                                                                     \
    X(PartNodeRecord, "节点记录")                                                                           \
    X(PartBody, "位置 %1 处节点的正文")                                                                     \
    X(PartAttachmentTable, "位置 %1 处的附件表")                                                            \
    X(PartAttachmentData, "位置 %2 处附件“%1”的数据")                                                       \
    X(PartAt, "位置 %2 处的%1")                                                                             \
    /* the system's reasons */                                                                              \
    X(SysNoEntry, "没有那个文件或目录")                                                                     \
    X(SysAccess, "权限不够")                                                                                \
    X(SysNoSpace, "设备上没有空间")                                                                         \
    X(SysIsDirectory, "是一个目录")                                                                         \
    X(SysNotDirectory, "不是目录")                                                                          \
    X(SysLoop, "符号连接的层数过多")                                                                        \
    X(SysReadOnly, "只读文件系统")                                                                          \
    X(SysIo, "输入/输出错误")                                                                               \
    X(SysQuota, "超出磁盘配额")                                                                             \
    X(SysExists, "文件已存在")                                                                              \
    X(SysNotPermitted, "不允许的操作")                                                                      \
    /* the reading store */                                                                                 \
    X(ReadingNotSaved, "无法把阅读位置和书签保存到 %1（%2），原来的文件保持不变。")                         \
    X(BookmarkNoteLocked, "（输入该文章的密码后显示备注）")                                                 \
    X(TooManyBookmarks, "一个文档最多保存 %1 个书签。")                                                     \
    /* the top node a rescue read lists the articles it cannot place under */                               \
    X(RecoveredArticles, "恢复的文章")                                                                      \
    /* matching across the two Chinese scripts, the tree filter, the detected encoding */                   \
    X(OtherScriptHit, "%1（繁简转换后找到）")                                                               \
    X(OtherScriptHitHint, "找到的是另一种字形（简体或繁体）")                                               \
    X(TreeFilterPlaceholder, "筛选标题 (Ctrl+Shift+F)")                                                     \
    X(EncodingAutoDetected, "%1 (%2)")                                                                      \
    /* rescuing a damaged document */                                                                       \
    X(OfferRescue, "文档“%1”已损坏，无法完整读取。要恢复其中完好的部分吗？")                                \
    X(RescuedMark, "(已恢复)")                                                                              \
    X(RescueReportTitle, "恢复报告")                                                                        \
    X(RescueFound, "找到 %1 篇文章和 %2 个附件。")                                                          \
    X(RescueHeaderRead, "文档头完好。")                                                                     \
    X(RescueHeaderLost, "文档头已损坏（没有询问文档密码）。")                                               \
    X(RescueCatalogRead, "标题和目录树来自位置 %1 处的目录。")                                              \
    X(RescueCatalogLost, "目录已丢失：文章按在文件中的顺序列在“恢复的文章”下，标题是猜测的。")              \
    X(RescueNothingLost, "没有丢失任何内容。")                                                              \
    X(RescueLostCounts, "丢失：%1 篇正文被截断，%2 个附件损坏，%3 个节点记录丢失，%4 篇文章不在目录树中。") \
    X(RescueLosses, "丢失之处：")                                                                           \
    X(RescueDamage, "损坏或未能读出的字节：")                                                               \
    X(RescueRange, "字节 %1–%2（%3 字节）：%4")                                                             \
    X(RescueNothingSound, "这里读不出完好的内容")                                                           \
    X(RescueMore, "……另有 %1 处")                                                                           \
    /* the library: what it holds, what it cannot read now, what was rescued */                             \
    X(LibraryIndexInfo, "书库：%1 个文档，%2 篇文章，索引 %3")                                              \
    X(LibraryMissing, "无法读取：所在的文件夹不在（保留到文件夹回来或从书库中移除）")                       \
    X(LibraryMissingMark, "（无法读取）")                                                                   \
    X(LibraryRescued, "已恢复（%1）")                                                                       \
    X(ErrRescued, "已恢复：找到 %1 篇文章；%2 个正文被截断，%3 个附件损坏，%4 个记录丢失")                  \
    X(ErrAlsoUnreadable, "%1；有 %2 篇文章无法读取")                                                        \
    /* a rescue read: titles it makes, the detail lines of its report, the mark after a cut text */         \
    X(RescuedArticleAt, "位置 %1 处的文章")                                                                 \
    X(RescueBodyCut, "位置 %1 处文章的正文在此截断：读出其中 %2 字节")                                      \
    X(RescueBodyLength, "位置 %1 处文章的正文到此结束，但它的长度还声称包含这些字节")                       \
    X(RescueAttachmentsDamaged, "位置 %2 处文章的 %1 个附件损坏")                                           \
    X(RescueRecordMissing, "目录指向这里，但这里没有节点记录")                                              \
    X(RescueBadLengths, "%1 篇正文的长度声称包含不属于它的字节。")                                          \
    X(RescueCutMark, "【正文在此截断，其余部分已丢失】")                                                    \
    X(RescueHeaderLostPasswordAsked, "文档头已损坏（已询问文档密码）。")                                    \
    /* Index now: a library folder that is not there */                                                     \
    X(LibraryFolderAway, "找不到书库文件夹，未能读取（其中的文档保留到它回来）：%1")                        \
    /* the bookmark dialog, when a note reaches its limit */                                                \
    X(BookmarkNoteFull, "备注最多 %1 个字符，超出的部分没有加入。")
