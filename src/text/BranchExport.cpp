#include "BranchExport.h"

#include <set>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Cp936.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "text/TextEncoding.h"

namespace qbx {

std::string SafeFileName(std::string_view title) {
    std::string name(title);
    for (char& c : name) switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            c = '_';
            break;
        default:
            break;
        }
    return name;
}

std::string ExportName(std::string_view title, TextEncoding encoding) {
    std::string name = encoding == TextEncoding::Gb18030 ? Cp936ToUtf8(SafeFileName(title))
                                                         : SafeFileName(DocumentTextToUtf8(encoding, title));
    if (name.empty() || name == "." || name == "..") name = "_";
    return FitFileName(name, kMaxFileNameBytes - 4);  // room for ".txt"
}

namespace {

// A folder of the export: made, or one that is there already (a link is not
// followed out of the export).
bool MakeFolder(const std::string& path, std::vector<std::string>& failures) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    failures.push_back("cannot create the folder \"" + path + "\": " + std::strerror(err == EEXIST ? ENOTDIR : err));
    return false;
}

// A sibling's name, made distinct from those taken in its folder: siblings
// that share a title get -2, -3 … so none replaces another.
std::string DistinctName(const std::string& base, const std::string& extension, std::set<std::string>& taken) {
    std::string name = base + extension;
    for (int n = 2; !taken.insert(name).second; ++n) {
        const std::string suffix = "-" + std::to_string(n);
        name = FitFileName(base, kMaxFileNameBytes - 4 - suffix.size()) + suffix + extension;
    }
    return name;
}

}  // namespace

std::vector<std::string> ExportBranch(const DocumentSession& session, int node, const std::string& folder) {
    const QbxDocument& doc = session.Document();
    const QbxCatalog& catalog = session.Catalog();
    std::vector<std::string> failures;
    BlockLedger ledger;  // a body that several nodes point at is written once
    // An explicit stack: a tree may be as deep as it is long.
    std::vector<std::pair<int, std::string>> pending = {{node, folder}};
    while (!pending.empty()) {
        const auto [parent, dir] = pending.back();
        pending.pop_back();
        std::vector<std::pair<int, std::string>> subfolders;
        std::set<std::string> taken;
        for (int child = catalog.Nodes[static_cast<size_t>(parent)].FirstChild; child >= 0;
             child = catalog.Nodes[static_cast<size_t>(child)].NextSibling) {
            const CatalogNode& n = catalog.Nodes[static_cast<size_t>(child)];
            const std::string base = ExportName(catalog.Title(child), session.Encoding());
            if (n.IconIndex == kFolderIcon) {
                const std::string name = dir + "/" + DistinctName(base, "", taken);
                if (MakeFolder(name, failures)) subfolders.emplace_back(child, name);
                continue;
            }
            if (session.Protected(child)) continue;
            const NodeRecord record = doc.ReadNode(n.NodePos);
            if (record.ContentFlag != kContentBody) continue;
            try {
                doc.ClaimBody(record, ledger);
            } catch (const QbxError& e) {
                failures.emplace_back(e.what());  // damaged: the others are written all the same
                continue;
            }
            const Bytes body = doc.ReadBody(record);
            const std::string name =
                dir + "/" + DistinctName(base, record.ContentFormat == kFormatRichText ? ".rtf" : ".txt", taken);
            try {
                WriteFileSafely(name, body.data(), body.size());
            } catch (const QbxError& e) {
                failures.emplace_back(e.what());  // the others are written all the same
            }
        }
        // Children in order: the first sub-folder is exported next.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) pending.push_back(*it);
    }
    return failures;
}

}  // namespace qbx
