// A test that writes documents' bytes to files of their own, each under a
// fresh name in a folder removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx::testing {

class DocumentFileTest : public ::testing::Test {
protected:
    // `bytes` as a new document file; its path.
    std::string Save(const std::string& bytes) {
        const std::string path = dir.File("d" + std::to_string(++count) + ".qbx");
        WriteFile(path, bytes);
        return path;
    }
    TempDir dir;
    int count = 0;
};

}  // namespace qbx::testing
