/*
 * Finds where a document appended to an executable begins. A file starting with "MZ" gets the
 * fixed kWindowsBookOffset; any other file is parsed as a little-endian ELF image, and the
 * furthest end of its header, header tables and the file bytes they describe counts as the offset.
 * Either way the offset counts only when bytes of the file lie after it. FileBytes opens the file
 * through OpenRegularFile and does every bounded read, and each entry point opens the file anew.
 * DocumentBaseOffset turns "no appended document" into offset 0.
 */
#include "BookOffset.h"

#include <elf.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "SafeFile.h"

namespace qbx {
namespace {

// A regular file only, opened without waiting: a FIFO or device is no book.
struct FileBytes {
    int fd = -1;
    int64_t size = -1;

    explicit FileBytes(const std::string& path) { fd = OpenRegularFile(path, &size); }
    ~FileBytes() {
        if (fd >= 0) ::close(fd);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    bool Read(int64_t pos, void* out, int64_t len) {
        // A failed open leaves fd at -1, so every read fails. Comparing len with size - pos rather
        // than pos + len with size keeps the check from overflowing.
        if (fd < 0 || pos < 0 || len < 0 || pos > size || len > size - pos) return false;
        auto* p = static_cast<char*>(out);
        while (len > 0) {
            // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
            // An interrupted call is retried, and a zero return (the file ended early) fails the
            // read.
            const ssize_t n = ::pread(fd, p, static_cast<size_t>(len), pos);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            pos += n;
            len -= n;
        }
        return true;
    }
};

// A part that reaches past the file leaves no room for an appended document.
bool Within(const FileBytes& f, uint64_t offset, uint64_t length) {
    // Subtracting instead of adding keeps offset + length from wrapping around for huge header
    // values.
    const auto size = static_cast<uint64_t>(f.size);
    return offset <= size && length <= size - offset;
}

template <typename Ehdr, typename Shdr, typename Phdr>
std::optional<int64_t> ImageEnd(FileBytes& f) {
    Ehdr eh;
    if (!f.Read(0, &eh, sizeof eh)) return std::nullopt;
    int64_t end = sizeof eh;
    if (eh.e_phnum > 0) {
        // Entries are copied at their full struct size, so a smaller entry size would copy past
        // the entry and, for the last one, past the table.
        if (eh.e_phentsize < sizeof(Phdr)) return std::nullopt;
        // A table that is not all in the file is damaged: nothing is sized after it first.
        if (!Within(f, eh.e_phoff, uint64_t{eh.e_phnum} * eh.e_phentsize)) return std::nullopt;
        std::vector<uint8_t> table(size_t{eh.e_phnum} * eh.e_phentsize);
        if (!f.Read(static_cast<int64_t>(eh.e_phoff), table.data(), static_cast<int64_t>(table.size())))
            return std::nullopt;
        end = std::max<int64_t>(end, static_cast<int64_t>(eh.e_phoff + table.size()));
        for (size_t i = 0; i < eh.e_phnum; ++i) {
            Phdr ph;
            std::memcpy(&ph, table.data() + i * eh.e_phentsize, sizeof ph);
            if (!Within(f, ph.p_offset, ph.p_filesz)) return std::nullopt;
            end = std::max<int64_t>(end, static_cast<int64_t>(ph.p_offset + ph.p_filesz));
        }
    }
    if (eh.e_shnum > 0) {
        if (eh.e_shentsize < sizeof(Shdr)) return std::nullopt;
        if (!Within(f, eh.e_shoff, uint64_t{eh.e_shnum} * eh.e_shentsize)) return std::nullopt;
        std::vector<uint8_t> table(size_t{eh.e_shnum} * eh.e_shentsize);
        if (!f.Read(static_cast<int64_t>(eh.e_shoff), table.data(), static_cast<int64_t>(table.size())))
            return std::nullopt;
        end = std::max<int64_t>(end, static_cast<int64_t>(eh.e_shoff + table.size()));
        for (size_t i = 0; i < eh.e_shnum; ++i) {
            Shdr sh;
            std::memcpy(&sh, table.data() + i * eh.e_shentsize, sizeof sh);
            // SHT_NOBITS sections take no bytes in the file, so their offset and size say nothing
            // about where the image ends.
            if (sh.sh_type == SHT_NOBITS) continue;
            if (!Within(f, sh.sh_offset, sh.sh_size)) return std::nullopt;
            end = std::max<int64_t>(end, static_cast<int64_t>(sh.sh_offset + sh.sh_size));
        }
    }
    return end;
}

}  // namespace

std::optional<int64_t> ElfImageEnd(const std::string& path) {
    FileBytes f(path);
    unsigned char ident[EI_NIDENT];
    if (!f.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return std::nullopt;
    // Header fields are copied as raw bytes, so only little-endian images are accepted.
    if (ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64) return ImageEnd<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(f);
    if (ident[EI_CLASS] == ELFCLASS32) return ImageEnd<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(f);
    return std::nullopt;
}

std::optional<int64_t> BookDocumentOffset(const std::string& path) {
    FileBytes f(path);
    char magic[2];
    if (!f.Read(0, magic, 2)) return std::nullopt;
    if (magic[0] == 'M' && magic[1] == 'Z') {
        // The file must be strictly longer than the fixed offset, so at least one byte of document
        // follows it.
        if (f.size > kWindowsBookOffset) return kWindowsBookOffset;
        return std::nullopt;
    }
    const auto end = ElfImageEnd(path);
    // An ELF file whose image reaches its last byte has nothing appended and gives no offset.
    if (end && *end < f.size) return end;
    return std::nullopt;
}

int64_t DocumentBaseOffset(const std::string& path) { return BookDocumentOffset(path).value_or(0); }

}  // namespace qbx
