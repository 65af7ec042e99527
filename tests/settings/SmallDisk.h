// A 64 KiB tmpfs mounted for one test, to run out of space on purpose.
// Mounting takes root; without it the test is skipped.
#pragma once

#include <sys/mount.h>

#include <QDir>
#include <QString>

namespace qbx {

class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder_);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    QString File(const QString& name) const { return folder_ + u'/' + name; }

private:
    QString folder_;
    bool mounted_ = false;
};

}  // namespace qbx
