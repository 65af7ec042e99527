// Makes the traditional Chinese language table (and the manual's traditional
// edition) from the simplified one at build time: every line through OpenCC's s2twp (Taiwan's characters and its
// usual terms), then the reviewed corrections, phrase by phrase. Keys and
// section names are ASCII and pass unchanged.
// Usage: make_traditional_table SIMPLIFIED CORRECTIONS.txt OUT
#include <opencc/opencc.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// "wrong => right" lines; "#" starts a comment line.
std::vector<std::pair<std::string, std::string>> ReadCorrections(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<std::pair<std::string, std::string>> corrections;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t arrow = line.find(" => ");
        if (arrow == std::string::npos || arrow == 0) throw std::runtime_error("not a correction: " + line);
        corrections.emplace_back(line.substr(0, arrow), line.substr(arrow + 4));
    }
    return corrections;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_traditional_table SIMPLIFIED.ini CORRECTIONS.txt OUT.ini\n";
        return 1;
    }
    try {
        const auto corrections = ReadCorrections(argv[2]);
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::stringstream simplified;
        simplified << in.rdbuf();
        const std::string text = simplified.str();

        opencc_t converter = opencc_open("s2twp.json");
        if (converter == reinterpret_cast<opencc_t>(-1)) throw std::runtime_error("OpenCC has no s2twp.json");
        char* converted = opencc_convert_utf8(converter, text.data(), text.size());
        std::string traditional = converted ? converted : "";
        if (converted) opencc_convert_utf8_free(converted);
        opencc_close(converter);
        if (traditional.empty()) throw std::runtime_error("OpenCC converted nothing");

        for (const auto& [wrong, right] : corrections) ReplaceAll(traditional, wrong, right);
        ReplaceAll(traditional, "simplified Chinese language file: the built-in texts",
                   "traditional Chinese language file, made from the simplified one");
        ReplaceAll(traditional, "lang=\"zh-CN\"", "lang=\"zh-TW\"");  // the manual
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << traditional;
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "make_traditional_table: " << e.what() << "\n";
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
