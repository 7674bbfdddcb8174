// The check that an exclusive open is refused with the open error naming the path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/exclusive_file.h"

namespace tolva::test {

inline void ExpectOpenFails(const std::string& path, platform::ExclusiveFile::Access access) {
  try {
    platform::ExclusiveFile::Open(path, access);
    ADD_FAILURE() << "opened " << path;
  } catch (const platform::FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "ファイル " + path + " は開けません");
  }
}

}  // namespace tolva::test
