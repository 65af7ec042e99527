/*
 * Turns a RescueReport into English lines for a terminal or a log. Text writes the counts of what
 * was found and how the header and catalog read; only when SomethingLost is true does it go on to
 * the loss counts and the two range lists. Each list goes through RangeLines, which phrases every
 * range with Range::What by its kind.
 */
#include "RescueReport.h"

namespace qbx {
namespace {

// Prints at most `most` ranges, then one line counting the rest: 52 ranges with `most` 50 give 50
// lines and "... and 2 more".
std::string RangeLines(const std::vector<RescueReport::Range>& ranges, size_t most) {
    std::string s;
    for (size_t i = 0; i < ranges.size() && i < most; ++i) {
        const RescueReport::Range& r = ranges[i];
        // The byte count is end minus begin, so a range with begin equal to end, such as a damaged
        // attachment table's, shows as "0 bytes".
        s += "  bytes " + std::to_string(r.begin) + "-" + std::to_string(r.end) + " (" +
             std::to_string(r.end - r.begin) + " bytes): " + r.What() + "\n";
    }
    if (ranges.size() > most) s += "  ... and " + std::to_string(ranges.size() - most) + " more\n";
    return s;
}

}  // namespace

std::string RescueReport::Range::What() const {
    const std::string at = " at position " + std::to_string(article);
    switch (kind) {
    case Kind::NothingSound:
        return "nothing sound read here";
    case Kind::BodyCut:
        return "body of the article" + at + " cut here: " + std::to_string(count) + " bytes of it read";
    case Kind::BodyLength:
        return "body of the article" + at + " ends here, though its length claims these bytes too";
    case Kind::AttachmentsDamaged:
        return std::to_string(count) + " attachment(s) of the article" + at + " damaged";
    case Kind::RecordMissing:
        return "no record where the catalog places one";
    }
    // Reached only for a kind outside the enumerators: an empty phrase.
    return {};
}

std::string RescueReport::Text(size_t maxRanges) const {
    std::string s =
        "rescue: found " + std::to_string(articles) + " articles and " + std::to_string(attachments) + " attachments\n";
    // The password state is shown only when the header did not read.
    s += std::string("rescue: header ") +
         (headerRead      ? "read"
          : passwordAsked ? "damaged (its document password was asked)"
                          : "damaged (no document password asked)") +
         "\n";
    s += catalogRead ? "rescue: tree and titles from the catalog at position " + std::to_string(catalogPos) + "\n"
                     : std::string("rescue: catalog lost: articles listed in file order, titles guessed\n");
    if (!SomethingLost()) return s + "rescue: nothing lost\n";
    s += "rescue: lost: bodies cut: " + std::to_string(cutBodies) +
         "; bad attachments: " + std::to_string(badAttachments) + "; lost records: " + std::to_string(lostRecords) +
         "; articles not placed in the tree: " + std::to_string(unplaced) + "\n";
    if (badLengths)
        s += "rescue: " + std::to_string(badLengths) + " body lengths claim bytes their bodies do not hold\n";
    if (!losses.empty()) s += "rescue: losses:\n" + RangeLines(losses, maxRanges);
    if (!damage.empty()) s += "rescue: damaged or unaccounted bytes:\n" + RangeLines(damage, maxRanges);
    return s;
}

}  // namespace qbx
