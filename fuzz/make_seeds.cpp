// Writes a seed corpus: documents made by the test-document writer (for the
// document and conversion fuzzers), or small Windows metafiles (for the
// metafile fuzzer, each behind the two bytes that pick its size).
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/QbxWriter.h"

using namespace qbx::testing;

namespace {

// Writes four documents, named empty, formats, attachments and book. Each is built from a
// WDocument by BuildDocument and saved straight into folder.
void Documents(const std::filesystem::path& folder) {
    auto save = [&](const std::string& name, const WDocument& doc) {
        WriteFile((folder / name).string(), BuildDocument(doc));
    };
    WDocument empty;
    save("empty", empty);

    WDocument formats;
    formats.password = "pw";
    formats.bookmarks[0] = 1;
    // One node for each content format 0 to 5, at depths f % 3: 0, 1, 2, 0, 1, 2. The tree steps
    // down and comes back up twice, under a document password and one bookmark.
    for (int f : {0, 1, 2, 3, 4, 5})
        formats.nodes.push_back({.title = "f" + std::to_string(f),
                                 .depth = f % 3,
                                 .contentFormat = f,
                                 .body = "body text of format " + std::to_string(f)});
    save("formats", formats);

    WDocument files;
    // Three attachments: an HTML page that names a picture, a 3000-byte file with a key set, and a
    // file with no extension and empty content.
    WNode page{.title = "page", .icon = 3};
    page.attachments = {{.name = "index.htm", .content = "<html><img src=a.png></html>"},
                        {.name = "a.png", .content = std::string(3000, 'p'), .key = 0x80000000},
                        {.name = "noext", .content = ""}};
    WNode bin{.title = "bin", .icon = 70};
    // A node with its own password and a 5000-byte body in content format 3, one level below the
    // node before it.
    WNode gone{.title = "gone", .depth = 1, .contentFormat = 3, .body = std::string(5000, 'g'), .password = "x"};
    files.nodes = {page, bin, gone};
    save("attachments", files);

    // What the book writers turn into files: rich bodies with a table, a
    // link and a picture, pages that point at their neighbours, names that
    // try to leave the folder.
    WDocument book;
    book.nodes.push_back({.title = "rich",
                          .contentFormat = 3,
                          .body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 "
                                  "\\b title\\b0\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard "
                                  "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt link}}\\par"
                                  "{\\pict\\pngblip\\picw1\\pich1 89504e470d0a1a0a}\\par\\ls1 item\\par}"});
    WNode site{.title = "site", .depth = 1, .icon = 3};
    site.attachments = {{.name = "index.html",
                         .content = "<html><body><a href=\"b.htm\">b</a><img src=\"../x.png\">"
                                    "<iframe src=\"file:///etc/passwd\"></iframe><script>x()</script></body></html>"},
                        {.name = "b.htm", .content = "<p>second <a href=\"index.html\">back</a></p>"},
                        {.name = "../x.png", .content = "\x89PNG\r\n\x1a\n"},
                        {.name = "/abs.txt", .content = "abs"}};
    WNode plain{.title = "plain", .contentFormat = 0, .body = "line one\r\nline two\r\n"};
    // The rich node pushed above is copied into the braced list before the assignment replaces
    // nodes, so it stays the first node.
    book.nodes = {book.nodes[0], site, plain, {.title = "bin", .icon = 70}, {.title = "old", .depth = 1, .body = "x"}};
    save("book", book);
}

// Metafile records: a size in 16-bit words, a function number, parameters.
struct Metafile {
    // Every record so far as 16-bit words. largest is the size of the biggest record, which Bytes
    // writes into the header.
    std::vector<uint16_t> words;
    uint32_t largest = 0;
    void Record(uint16_t function, std::vector<uint16_t> params) {
        // The size counts the size and function words too: Record(0x012D, {0}) stores the words 4,
        // 0, 0x012D, 0.
        const uint32_t size = 3 + static_cast<uint32_t>(params.size());
        words.insert(words.end(), {uint16_t(size & 0xFFFF), uint16_t(size >> 16), function});
        words.insert(words.end(), params.begin(), params.end());
        largest = std::max(largest, size);
    }
    // Appends the end record itself, so each Metafile is turned into bytes only once. objects is
    // copied into the header as given.
    std::string Bytes(uint16_t objects, bool placeable) {
        Record(0, {});  // end of file
        std::vector<uint16_t> all;
        if (placeable) {
            std::vector<uint16_t> head = {0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 1440, 0, 0};
            uint16_t sum = 0;
            // The eleventh word is the exclusive-or of the ten words before it.
            for (uint16_t w : head) sum ^= w;
            head.push_back(sum);
            all = head;
        }
        // The total length in words, counting the nine header words. For rectangle.wmf the records
        // take 5, 5, 7, 4, 7 and 3 words, so total is 40 and largest is 7.
        const uint32_t total = 9 + static_cast<uint32_t>(words.size());
        all.insert(all.end(), {1, 9, 0x0300, uint16_t(total & 0xFFFF), uint16_t(total >> 16), objects,
                               uint16_t(largest & 0xFFFF), uint16_t(largest >> 16), 0});
        all.insert(all.end(), words.begin(), words.end());
        std::string bytes = "\x40\x20";  // drawn at 129 x 129
        // Each word goes out low byte first.
        for (uint16_t w : all) bytes += {char(w & 0xFF), char(w >> 8)};
        return bytes;
    }
};

// Writes three metafiles. Only shapes.wmf carries the placeable head, so both header shapes are
// seeded.
void Metafiles(const std::filesystem::path& folder) {
    auto save = [&](const std::string& name, const std::string& bytes) { WriteFile((folder / name).string(), bytes); };
    Metafile box;
    box.Record(0x020B, {0, 0});                  // SetWindowOrg
    box.Record(0x020C, {100, 200});              // SetWindowExt
    box.Record(0x02FC, {0, 0x0000, 0x00FF, 0});  // CreateBrushIndirect: solid blue
    box.Record(0x012D, {0});                     // SelectObject
    box.Record(0x041B, {100, 200, 0, 0});        // Rectangle
    save("rectangle.wmf", box.Bytes(1, false));

    Metafile shapes;
    shapes.Record(0x020C, {100, 200});
    shapes.Record(0x02FA, {0, 3, 0, 0x00FF, 0x0000});  // CreatePenIndirect: red, 3 wide
    shapes.Record(0x012D, {0});
    shapes.Record(0x0214, {10, 10});                   // MoveTo
    shapes.Record(0x0213, {90, 190});                  // LineTo
    shapes.Record(0x0418, {80, 150, 20, 50});          // Ellipse
    shapes.Record(0x0324, {3, 0, 0, 100, 50, 0, 99});  // Polygon of three points
    shapes.Record(0x0325, {3, 5, 5, 50, 90, 150, 5});  // Polyline
    shapes.Record(0x01F0, {0});                        // DeleteObject
    save("shapes.wmf", shapes.Bytes(1, true));

    Metafile text;
    text.Record(0x020C, {100, 200});
    // uint16_t(-20) stores 65516, which reads back as -20 when the word is taken as signed.
    std::vector<uint16_t> font = {uint16_t(-20), 0, 0, 0, 400, 0, 0, 0, 0};  // CreateFontIndirect
    const std::string face = "Arial";
    // The face name fills 32 bytes, two characters to a word with the first in the low byte, and
    // zeros after the name. "Arial" gives 'A'|'r'<<8, 'i'|'a'<<8 and 'l', then thirteen zero
    // words.
    for (size_t i = 0; i < 32; i += 2)
        font.push_back(
            uint16_t((i < face.size() ? uint8_t(face[i]) : 0) | (i + 1 < face.size() ? uint8_t(face[i + 1]) : 0) << 8));
    text.Record(0x02FB, font);
    text.Record(0x012D, {0});
    text.Record(0x0209, {0x00FF, 0});                                       // SetTextColor
    text.Record(0x0102, {1});                                               // SetBkMode transparent
    // The character count 5, then the text two characters to a word, with the odd last character
    // in a word of its own, then two coordinates.
    text.Record(0x0521, {5, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o', 40, 20});  // TextOut "Hello"
    save("text.wmf", text.Bytes(1, false));
}

}  // namespace

int main(int argc, char** argv) {
    // argv[2] is read only when there are three arguments. Without a kind, documents is assumed;
    // any other count or kind prints the usage and returns 1.
    const std::string kind = argc == 3 ? argv[2] : "documents";
    if ((argc != 2 && argc != 3) || (kind != "documents" && kind != "metafiles")) {
        std::cerr << "usage: make_seeds FOLDER [documents|metafiles]\n";
        return 1;
    }
    // Creates the folder and any missing parents first, so the save lambdas can write straight
    // into it.
    std::filesystem::create_directories(argv[1]);
    if (kind == "documents")
        Documents(argv[1]);
    else
        Metafiles(argv[1]);
    return 0;
}
