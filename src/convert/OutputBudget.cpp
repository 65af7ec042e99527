/*
 * Counts the bytes a conversion writes and throws CannotWrite once the total passes either the
 * disk's free space, read once when the budget is made, or the size limit.
 */
#include "OutputBudget.h"

#include <sys/statvfs.h>

#include <QFile>

#include "ConversionError.h"

namespace qbx {

namespace {

QString Megabytes(int64_t bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 1) + " MB"; }

}  // namespace

OutputBudget::OutputBudget(const QString& target, int64_t documentSize, const QString& folder)
    : target_(target), limit_(kMultiple * documentSize + kAllowance) {
    struct statvfs disk;
    // If statvfs fails, free_ stays INT64_MAX and only the size limit applies.
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0)
        free_ = int64_t(disk.f_bavail) * int64_t(disk.f_frsize);
}

// The atomic add returns the new total, which is what gets checked.
void OutputBudget::Charge(int64_t bytes) { Check(used_ += bytes); }

void OutputBudget::Measured(int64_t total) {
    used_ = total;
    Check(total);
}

// The disk is checked before the limit, so when both are passed the message names the full disk.
void OutputBudget::Check(int64_t used) const {
    if (used > free_)
        throw ConversionError::CannotWrite(target_,
                                           QStringLiteral("the disk is full (%1 was free)").arg(Megabytes(free_)));
    if (used > limit_)
        throw ConversionError::CannotWrite(
            target_, QStringLiteral("the book would be larger than %1, far more than the document holds; "
                                    "the document is damaged or made to fill the disk")
                         .arg(Megabytes(limit_)));
}

}  // namespace qbx
