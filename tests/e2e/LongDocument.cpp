// Writes a document long enough that converting it takes a while:
// long_document OUTPUT ARTICLES, each article about 20 KB of plain text.
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/QbxWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: long_document OUTPUT.qbx ARTICLES\n";
        return 1;
    }
    std::string body;
    while (body.size() < 20000)
        body += "Read slowly, and read again; a good book is a conversation across the years.\r\n";
    qbx::testing::WDocument doc;
    for (int i = 0; i < std::atoi(argv[2]); ++i)
        doc.nodes.push_back({.title = "article " + std::to_string(i), .body = body});
    qbx::testing::WriteFile(argv[1], qbx::testing::BuildDocument(doc));
    return 0;
}
