// A hostile document can make a book far larger than itself: a small block
// that inflates a thousandfold, or many of them. What a conversion writes is
// counted against a bound, a generous multiple of the document's size plus a
// fixed allowance, and against the space the disk had free when it started;
// past either the conversion stops with a message naming the target.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

namespace qbx {

class OutputBudget {
public:
    static constexpr int64_t kMultiple = 32;
    static constexpr int64_t kAllowance = int64_t{64} << 20;

    // `folder`: where the book is written, for the free space.
    OutputBudget(const QString& target, int64_t documentSize, const QString& folder);
    // Counts `bytes` more written; raises ConversionError past the bound.
    void Charge(int64_t bytes);
    // Counts the book as `total` bytes written so far.
    void Measured(int64_t total);
    int64_t Limit() const { return limit_; }

private:
    void Check(int64_t used) const;

    QString target_;
    int64_t limit_ = 0;
    int64_t free_ = INT64_MAX;
    std::atomic<int64_t> used_{0};
};

}  // namespace qbx
