// Writes the hostile documents bench/hostile.sh measures: each a few
// kilobytes that would cost gigabytes of memory or disk if believed.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"

using namespace qbx::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_documents FOLDER\n";
        return 1;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    auto save = [&](const char* name, const std::string& bytes) {
        WriteFile((dir / name).string(), bytes);
        std::cout << name << "\t" << bytes.size() << " bytes\n";
    };
    // 60 entries of one node sharing a block of 64 MiB of zeros (4 GB if each is written).
    save("shared-attachments.qbx", SharedAttachmentDocument(60, std::string(64u << 20, '\0')));
    // 50 nodes sharing one compressed 16 MB body and its attachment.
    save("shared-bodies.qbx", SharedBodyDocument(50, std::string(16u << 20, 'a'), 3));
    // 2 MB of noise declaring 1 GiB, as a body and as an attachment.
    save("lying-length.qbx", LyingLengthDocument(1u << 30, 2u << 20));
    // An honest body of 1 GiB of spaces.
    save("huge-body.qbx", HugeBodyDocument(1u << 30));
    // One "word" of 4 MiB: no place to break a line.
    save("long-word.qbx",
         BuildDocument({.nodes = {{.title = "word", .contentFormat = 3, .body = std::string(4u << 20, 'a')}}}));
    // An ELF header that claims 65535 program headers of 65535 bytes each.
    std::string elf(80, '\0');
    std::memcpy(elf.data(),
                "\x7f"
                "ELF\x02\x01\x01",
                7);
    const uint16_t many = 0xFFFF;
    std::memcpy(elf.data() + 54, &many, 2);  // e_phentsize
    std::memcpy(elf.data() + 56, &many, 2);  // e_phnum
    elf[32] = 64;                            // e_phoff
    save("elf-header.qbx", elf);
    // For the rescue: one page's record repeated over 50 MB, each copy
    // pointing at the same attachment table; and the lying body cut short.
    WLayout layout;
    WNode page{.title = "page", .icon = 3};
    page.attachments = {{.name = "a.htm", .content = "<title>t</title>"}};
    const std::string one = BuildDocument({.nodes = {page}}, &layout);
    std::string repeated = one.substr(0, static_cast<size_t>(layout.catalogPos));
    const std::string record = one.substr(static_cast<size_t>(layout.nodePos[0]), 104);
    while (repeated.size() < (50u << 20)) repeated += record;
    save("repeated-records.qbx", repeated);
    const std::string liar = LyingLengthDocument(1u << 30, 2u << 20);
    save("lying-length-cut.qbx", liar.substr(0, liar.size() - 1000));
    return 0;
}
