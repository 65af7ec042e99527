// What a rescue read of a damaged document found, what was lost and where
// the damage lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qbx {

struct RescueReport {
    // A byte range of the document and what it cost; each program names the
    // kind in its own language.
    struct Range {
        enum class Kind {
            NothingSound,        // no sound block covers these bytes
            BodyCut,             // an article's body breaks off here; `count` bytes of it read
            BodyLength,          // a whole body whose length claims these bytes too
            AttachmentsDamaged,  // `count` attachments of an article are damaged
            RecordMissing,       // no record where the catalog places one
        };
        int64_t begin = 0;
        int64_t end = 0;
        Kind kind = Kind::NothingSound;
        int64_t article = 0;  // the article's record position
        int64_t count = 0;
        // In English, for a terminal or a log.
        std::string What() const;
    };
    bool headerRead = false;     // the header's dates read: its author counts
    bool passwordAsked = false;  // the header's password field read, and its password was given
    bool catalogRead = false;    // titles and tree came from the catalog
    int32_t catalogPos = -1;     // where that catalog was found
    int articles = 0;            // records found with their body or attachments
    int attachments = 0;         // attachments whose data reads
    int cutBodies = 0;           // bodies that break off: their text up to the damage
    int badAttachments = 0;      // attachments whose data or entry is damaged
    int lostRecords = 0;         // catalog nodes whose record is damaged
    int unplaced = 0;            // found articles the catalog does not place
    int badLengths = 0;          // whole bodies whose stored length claims bytes that are not theirs
    std::vector<Range> losses;   // each cut body, bad attachment and lost record
    std::vector<Range> damage;   // bytes nothing sound was read from

    bool SomethingLost() const {
        return cutBodies || badAttachments || lostRecords || unplaced || badLengths || !damage.empty() ||
               (!catalogRead && articles > 0);
    }
    // English lines, for a terminal or a log; at most `maxRanges` of each list.
    std::string Text(size_t maxRanges = 50) const;
};

}  // namespace qbx
