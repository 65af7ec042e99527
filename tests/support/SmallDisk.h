// A small file system of its own (a tmpfs), to see what a full disk does.
// Mounting needs root: Mounted() says whether it worked, so tests can skip.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "TempDir.h"

namespace qbx::testing {

class SmallDisk {
public:
    explicit SmallDisk(const std::string& size = "64k") {
        const std::string options = "size=" + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace qbx::testing
