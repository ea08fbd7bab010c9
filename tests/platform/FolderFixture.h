#pragma once
// A folder of its own for each test of a file the game keeps (made before the
// test, removed after it), with the file under test in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace flume::testing {

class FolderTest : public ::testing::Test {
 protected:
  FolderTest(const std::string& tag, const std::string& fileName)
      : dir(std::filesystem::temp_directory_path() /
            (tag + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        file(dir / fileName) {}

  std::filesystem::path dir;
  std::filesystem::path file;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::string Read(const std::filesystem::path& p) {
    std::stringstream b;
    b << std::ifstream(p, std::ios::binary).rdbuf();
    return b.str();
  }
  // The files in the folder whose names start with `prefix`.
  std::vector<std::filesystem::path> Beside(const std::string& prefix) const {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
  }
};

}  // namespace flume::testing
