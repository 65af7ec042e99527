#include "RescueRead.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "QbxError.h"
#include "RescueScan.h"
#include "RescueTitle.h"
#include "RescuedParts.h"

namespace qbx {
namespace {

// A header survives when both its dates read as dates (days from 100 to
// 9999) and its catalog lies after it; a zeroed header does not.
bool HeaderReads(const DocumentHeader& h) {
    auto date = [](double d) { return std::isfinite(d) && d >= -657434 && d < 2958466; };
    return date(h.BuildDate) && date(h.EditDate) && h.CatalogPos >= kHeaderSize;
}

// How many bytes of text a header field holds when it reads as one written
// whole: printable bytes, then NUL padding to its end; -1 when it does not.
int PaddedText(const uint8_t* p, int n) {
    int k = 0;
    while (k < n && p[k] != 0) {
        if (p[k] < 0x20 || p[k] == 0x7F || p[k] == 0xFF) return -1;
        ++k;
    }
    for (int i = k; i < n; ++i)
        if (p[i] != 0) return -1;
    return k;
}

// Whether the header's password field holds a password though other fields
// of the header are damaged: a text padded with NULs, or one filling the
// field beside an author field that reads too (random bytes rarely do both).
bool PasswordSurvives(const DocumentHeader& h) {
    const int password = PaddedText(h.Password, sizeof h.Password);
    if (password > 0 && password < static_cast<int>(sizeof h.Password)) return true;
    return password == static_cast<int>(sizeof h.Password) && PaddedText(h.Author, sizeof h.Author) >= 0;
}

std::string StartOfTitles(const QbxDocument& document) {
    try {
        return std::string(TitleSample(document.ReadCatalog().Text));
    } catch (const QbxError&) {
        return {};
    }
}

struct Catalog {
    RawCatalog raw;
    int32_t pos = -1;
};

int64_t CatalogBytes(const RawCatalog& c) {
    return kCatalogHeadSize + int64_t{c.Head.TextLength} + int64_t(c.Entries.size());
}

// The catalog the header points at, or one found ending the file whose
// entries point at found records; the one with the most such entries.
std::optional<Catalog> FindCatalog(const QbxDocument& document, const ScanResult& scan) {
    std::unordered_set<int32_t> found;
    for (const FoundArticle& a : scan.articles) found.insert(a.record.Position);
    std::vector<int32_t> places = scan.catalogCandidates;
    places.insert(places.begin(), document.Header().CatalogPos);
    std::optional<Catalog> best;
    size_t bestHits = 0;
    for (const int32_t pos : places) {
        try {
            RawCatalog raw = document.ReadCatalogAt(pos);
            if (raw.Text.empty()) continue;
            size_t hits = 0;
            for (size_t i = 0; i + kCatalogEntrySize <= raw.Entries.size(); i += kCatalogEntrySize)
                hits += found.contains(LoadLE<int32_t>(raw.Entries.data() + i));
            // The header's own catalog counts even when it places no article (a
            // document of folders); a found one must place some.
            if (pos != document.Header().CatalogPos && hits == 0) continue;
            if (!best || hits > bestHits) {
                bestHits = hits;
                best = Catalog{std::move(raw), pos};
            }
            if (pos == document.Header().CatalogPos) break;  // the stored one is trusted when it reads
        } catch (const QbxError&) {
        }
    }
    return best;
}

std::string At(int64_t pos) { return " at position " + std::to_string(pos); }

// Adds the articles the catalog does not place under a new top node, in file order.
void AddRecovered(QbxCatalog& c, const QbxDocument& document, const std::vector<const FoundArticle*>& unplaced,
                  const std::string& topTitle) {
    if (unplaced.empty()) return;
    auto addTitle = [&c](const std::string& title, CatalogNode& n) {
        if (!c.Text.empty()) c.Text.push_back('\n');  // keeps the titles apart for a reader of the raw text
        n.TitleOffset = static_cast<uint32_t>(c.Text.size());
        n.TitleLength = static_cast<uint32_t>(title.size());
        c.Text.insert(c.Text.end(), title.begin(), title.end());
    };
    int lastTop = -1;
    for (int i = 0; i < c.Count(); ++i)
        if (c.Nodes[static_cast<size_t>(i)].Parent < 0) lastTop = i;
    CatalogNode top;
    top.NodePos = 0;  // no record: read as a blank one (RescuedParts::lostRecords)
    top.IconIndex = kFolderIcon;
    addTitle(topTitle, top);
    const int topIndex = c.Count();
    if (lastTop >= 0) c.Nodes[static_cast<size_t>(lastTop)].NextSibling = topIndex;
    c.Nodes.push_back(top);
    c.RecoveredTop = topIndex;
    for (size_t k = 0; k < unplaced.size(); ++k) {
        const NodeRecord& r = unplaced[k]->record;
        CatalogNode n;
        n.Tabs = n.Level = 1;
        n.Parent = topIndex;
        n.NodePos = r.Position;
        n.IconIndex = r.ContentFlag == kContentBody || r.AttachPos == 0 ? kTextIcon : kPageIcon;
        // A protected article's body must not name it before its password is given.
        std::string title = FieldText(r.Password).empty() ? GuessTitle(document, r) : std::string();
        const int self = c.Count();
        if (title.empty()) {
            title = "Article" + At(r.Position);
            c.Untitled.push_back(self);
        }
        addTitle(title, n);
        if (k == 0)
            c.Nodes[static_cast<size_t>(topIndex)].FirstChild = self;
        else
            c.Nodes[static_cast<size_t>(self - 1)].NextSibling = self;
        c.Nodes.push_back(n);
    }
}

// The byte ranges of [0, size) that no sound block covers.
std::vector<RescueReport::Range> Gaps(std::vector<StoredBlock> blocks, int64_t size) {
    std::sort(blocks.begin(), blocks.end(), [](const StoredBlock& a, const StoredBlock& b) { return a.pos < b.pos; });
    std::vector<RescueReport::Range> gaps;
    int64_t covered = 0;
    for (const StoredBlock& b : blocks) {
        if (b.pos > covered) gaps.push_back({covered, std::min(b.pos, size)});
        covered = std::max(covered, b.End());
    }
    if (covered < size) gaps.push_back({covered, size});
    return gaps;
}

}  // namespace

void SetCutMark(const QbxDocument& document, TextEncoding encoding, std::string text) {
    if (const RescuedParts* parts = document.Rescued()) parts->cutMark->Set(encoding, std::move(text));
}

RescueOpening RescueDocument(const std::string& path, int64_t baseOffset, const std::optional<std::string>& password,
                             const RescueOptions& options) {
    RescueOpening opening;
    OpenResult& result = opening.result;
    std::shared_ptr<QbxDocument> document;
    try {
        document = QbxDocument::OpenFile(path, baseOffset);
    } catch (const QbxError& e) {
        result.message = e.what();
        result.damaged = e.kind() == QbxError::Kind::Damaged;
        return opening;
    }
    if (!document) {
        result.systemError = errno;
        result.message = "cannot open the file \"" + path + "\"";
        return opening;
    }
    RescueReport& report = opening.report;
    report.headerRead = HeaderReads(document->Header());
    // The password is asked whenever its field reads, whatever else of the
    // header was damaged: a damaged date or catalog position must not open
    // a locked document. A zeroed field descrambles into 0xFF bytes.
    const std::string stored = document->PasswordText();
    report.passwordAsked = !stored.empty() && (report.headerRead || PasswordSurvives(document->Header()));
    if (report.passwordAsked && (!password || *password != stored)) {
        result.status = password ? OpenResult::Status::WrongPassword : OpenResult::Status::NeedsPassword;
        result.titleSample = StartOfTitles(*document);
        return opening;
    }

    try {
        RescueScan scan(*document);
        scan.Run();
        ScanResult& found = scan.Result();
        if (report.headerRead) found.accounted.push_back({0, kHeaderSize});

        QbxCatalog catalog;
        std::unordered_set<int32_t> placed;
        const std::optional<Catalog> stored = FindCatalog(*document, found);
        if (stored) {
            report.catalogRead = true;
            report.catalogPos = stored->pos;
            found.accounted.push_back({stored->pos, CatalogBytes(stored->raw)});
            catalog = BuildCatalog(stored->raw.Text, stored->raw.Entries);
            std::unordered_set<int32_t> scanned;
            for (const FoundArticle& a : found.articles) scanned.insert(a.record.Position);
            for (const CatalogNode& n : catalog.Nodes) {
                if (!placed.insert(n.NodePos).second || scanned.contains(n.NodePos)) continue;
                // Not proved by a body or attachments: a folder, or a record the damage took.
                if (std::optional<FoundArticle> a = scan.Check(n.NodePos, true)) {
                    const bool proved = a->record.ContentFlag == kContentBody || a->record.AttachPos != 0;
                    if (proved || a->cut || a->badAttachments) found.articles.push_back(std::move(*a));
                } else {
                    found.parts.lostRecords[n.NodePos] = LostRecord::Blank;
                    ++report.lostRecords;
                    report.losses.push_back({n.NodePos, n.NodePos + int64_t{kNodeRecordSize},
                                             RescueReport::Range::Kind::RecordMissing, n.NodePos});
                }
            }
        }
        std::vector<const FoundArticle*> unplaced;
        for (const FoundArticle& a : found.articles) {
            const NodeRecord& r = a.record;
            ++report.articles;
            report.attachments += a.attachments;
            if (a.lengthWrong) {
                ++report.badLengths;
                report.losses.push_back(
                    {a.damageAt, a.damageEnd, RescueReport::Range::Kind::BodyLength, r.Position, a.cut->length});
            } else if (a.cut) {
                ++report.cutBodies;
                report.losses.push_back(
                    {a.damageAt, a.damageEnd, RescueReport::Range::Kind::BodyCut, r.Position, a.cut->length});
            }
            if (a.badAttachments) {
                // Each count is a table's own claim: their sum stays in range.
                report.badAttachments =
                    static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{report.badAttachments} + a.badAttachments));
                report.losses.push_back({r.AttachPos, r.AttachPos, RescueReport::Range::Kind::AttachmentsDamaged,
                                         r.Position, a.badAttachments});
            }
            if (!placed.contains(r.Position)) unplaced.push_back(&a);
        }
        if (report.articles == 0 && !report.catalogRead && !report.headerRead) {
            // Nothing at all was found: no document to show, not an empty rescue.
            result.damaged = true;
            result.message = "damaged document: no header, article or catalog found in it";
            return opening;
        }
        report.unplaced = static_cast<int>(unplaced.size());
        std::sort(unplaced.begin(), unplaced.end(),
                  [](const FoundArticle* a, const FoundArticle* b) { return a->record.Position < b->record.Position; });
        if (!unplaced.empty()) found.parts.lostRecords[0] = LostRecord::Blank;  // the top node's
        scan.AccountEmptyRecords();
        report.damage = Gaps(std::move(found.accounted), document->Size());
        std::sort(report.losses.begin(), report.losses.end(),
                  [](const RescueReport::Range& a, const RescueReport::Range& b) { return a.begin < b.begin; });

        const bool damaged = report.SomethingLost();
        if (damaged) document->SetRescuedParts(std::make_shared<const RescuedParts>(std::move(found.parts)));
        AddRecovered(catalog, *document, unplaced, options.recoveredTitle);
        opening.session = std::make_unique<DocumentSession>(document, std::move(catalog), report.catalogRead);
        result.status = OpenResult::Status::Opened;
        result.document = document;
    } catch (const QbxError& e) {  // the file itself fails (a read error), not its data
        result = OpenResult{};
        result.message = e.what();
    }
    return opening;
}

}  // namespace qbx
