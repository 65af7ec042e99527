// The same document bytes read as a plain file and appended behind an
// executable give the same results.
#include "document/BookOffset.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "support/ChildProcess.h"
#include "support/DocumentWalk.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Two nodes give every reader path in Everything something to compare: an author, bookmark slot 0
// set to 1, a root, and a child at depth 1 with a keyword, a contentFormat 4 body and one
// attachment.
WDocument Sample() {
    WDocument doc;
    doc.author = "book";
    doc.bookmarks[0] = 1;
    WNode a{.title = "root", .icon = 1};
    WNode b{.title = "text", .depth = 1, .contentFormat = 4, .body = "compressed body", .keyword = "kw"};
    b.attachments = {{.name = "x.htm", .content = "<p>x</p>"}};
    doc.nodes = {a, b};
    return doc;
}

// Everything a reader sees, as one string to compare.
std::string Everything(const std::string& path, int64_t offset) {
    // Opens the document at the given offset and joins the author, the first bookmark and, per
    // catalog node, the title and keyword, plus the body and each attachment as name=data where
    // present; two reads agree exactly when these strings match.
    const auto doc = QbxDocument::OpenFile(path, offset);
    std::string s = doc->AuthorText() + "|" + std::to_string(doc->Header().Bookmarks[0]);
    RawCatalog raw = doc->ReadCatalog();
    const QbxCatalog c = BuildCatalog(std::move(raw.Text), raw.Entries);
    for (int i = 0; i < c.Count(); ++i) {
        const NodeRecord record = doc->ReadNode(c.Nodes[static_cast<size_t>(i)].NodePos);
        s += "|" + std::string(c.Title(i)) + ":" + FieldText(record.Keyword);
        // Only records with ContentFlag 1 add a body; in the sample the root adds just "root:"
        // with its empty keyword.
        if (record.ContentFlag == 1) {
            const Bytes body = doc->ReadBody(record);
            s += ":" + std::string(body.begin(), body.end());
        }
        if (record.AttachPos)
            for (const auto& item : doc->ReadAttachments(record.AttachPos)) {
                const auto data = doc->ReadAttachmentData(item);
                s += ":" + item.Name + "=" + std::string(data.begin(), data.end());
            }
    }
    return s;
}

TEST(BookOffsetTest, PlainDocumentsStartAtZero) {
    TempDir dir;
    const std::string path = dir.File("plain.qbx");
    WriteFile(path, BuildDocument(Sample()));
    // A bare document gives no book offset, and DocumentBaseOffset then falls back to 0, as it
    // does for a path that does not exist.
    EXPECT_EQ(BookDocumentOffset(path), std::nullopt);
    EXPECT_EQ(DocumentBaseOffset(path), 0);
    EXPECT_EQ(DocumentBaseOffset(dir.File("missing")), 0);
}

TEST(BookOffsetTest, ADocumentBehindOurOwnExecutableReadsTheSame) {
    TempDir dir;
    // /proc/self/exe is this test binary, a real ELF image; the book is that image with the
    // document appended straight after it.
    const std::string exe = ReadFileBytes("/proc/self/exe");
    const std::string docBytes = BuildDocument(Sample());
    const std::string plain = dir.File("plain.qbx"), book = dir.File("book");
    WriteFile(plain, docBytes);
    WriteFile(book, exe + docBytes);
    WriteFile(dir.File("exe"), exe);

    // ElfImageEnd of the bare copy equals its file size, so the image ends exactly where an
    // appended document starts, and with nothing appended there is no book.
    EXPECT_EQ(ElfImageEnd(dir.File("exe")), static_cast<int64_t>(exe.size()));
    EXPECT_EQ(BookDocumentOffset(dir.File("exe")), std::nullopt);  // an executable without a document
    ASSERT_EQ(DocumentBaseOffset(book), static_cast<int64_t>(exe.size()));
    EXPECT_EQ(Everything(plain, 0), Everything(book, DocumentBaseOffset(book)));
    EXPECT_EQ(Everything(plain, 0), "book|1|root:|text:kw:compressed body:x.htm=<p>x</p>");
}

TEST(BookOffsetTest, WindowsBooksKeepTheirDocumentAt352768) {
    TempDir dir;
    // A zero-filled file of kWindowsBookOffset bytes beginning "MZ"; the document goes right
    // behind it, so its base is that size.
    std::string stub(kWindowsBookOffset, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    const std::string docBytes = BuildDocument(Sample());
    const std::string book = dir.File("book.exe"), bare = dir.File("bare.exe");
    WriteFile(book, stub + docBytes);
    WriteFile(bare, stub);  // exactly 352,768 bytes: no document
    EXPECT_EQ(DocumentBaseOffset(book), kWindowsBookOffset);
    EXPECT_EQ(BookDocumentOffset(bare), std::nullopt);
    const std::string plain = dir.File("plain.qbx");
    WriteFile(plain, docBytes);
    EXPECT_EQ(Everything(plain, 0), Everything(book, kWindowsBookOffset));
}

TEST(BookOffsetTest, DamagedElfHeadersGiveNoOffset) {
    TempDir dir;
    std::string exe = ReadFileBytes("/proc/self/exe");
    std::string damaged = exe;
    std::memset(damaged.data() + 0x28, 0xFF, 8);  // e_shoff far beyond the file
    const std::string path = dir.File("damaged");
    WriteFile(path, damaged + "appended");
    EXPECT_EQ(BookDocumentOffset(path), std::nullopt);
    // Two literals, because a single one would carry the hex escape on into E and F; the file is
    // then just the four magic bytes, too short for a header.
    WriteFile(path,
              "\x7f"
              "ELF");
    EXPECT_EQ(BookDocumentOffset(path), std::nullopt);
}

// An 80-byte ELF header whose tables claim 65535 entries of 65535 bytes each
// (4 GiB) must cost nothing: with 1 GiB of address space it is still just no book.
TEST(BookOffsetTest, TablesThatCannotFitInTheFileAreNotAllocated) {
    TempDir dir;
    // Runs once for the program header table and once for the section header table, each placed
    // right after the 64-byte header.
    for (const bool sections : {false, true}) {
        Elf64_Ehdr eh{};
        std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
        eh.e_ident[EI_CLASS] = ELFCLASS64;
        eh.e_ident[EI_DATA] = ELFDATA2LSB;
        (sections ? eh.e_shoff : eh.e_phoff) = sizeof eh;
        (sections ? eh.e_shnum : eh.e_phnum) = 0xFFFF;
        (sections ? eh.e_shentsize : eh.e_phentsize) = 0xFFFF;
        // Padded with 'q' to 80 bytes, so the table offset lies inside the file while 65535
        // entries of 65535 bytes cannot.
        std::string bytes(reinterpret_cast<const char*>(&eh), sizeof eh);
        bytes += std::string(80 - bytes.size(), 'q');
        const std::string path = dir.File("crafted");
        WriteFile(path, bytes);
        // Running in a child with a 1 GiB address-space limit means an allocation sized from the
        // header ends the child rather than the whole test run.
        const int status = RunInChild([&] { return !BookDocumentOffset(path) && DocumentBaseOffset(path) == 0; }, 30,
                                      uint64_t{1} << 30);
        EXPECT_EQ(status, 0) << (sections ? "section table" : "program header table");
    }
}

// A FIFO (or any special file) is no book and is never waited on.
TEST(BookOffsetTest, SpecialFilesAreNotWaitedOn) {
    TempDir dir;
    const std::string fifo = dir.File("f.qbx");
    // Opening a FIFO for reading blocks until a writer appears, so the calls run in a child with a
    // limit of 5 that they must finish within.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(
        RunInChild([&] { return !BookDocumentOffset(fifo) && !ElfImageEnd(fifo) && DocumentBaseOffset(fifo) == 0; }, 5),
        0);
    // Reading /dev/zero never reaches an end; it must still give base offset 0.
    EXPECT_EQ(RunInChild([] { return DocumentBaseOffset("/dev/zero") == 0; }, 5), 0);
}

}  // namespace
}  // namespace qbx
