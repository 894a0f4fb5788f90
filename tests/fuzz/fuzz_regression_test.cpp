// Replays every fuzz target's regression corpus (inputs that once found a fault) through the
// target, under whatever sanitizers the build has, each target as a suite of its own. A target stops
// the program on a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = DUSTREK_FUZZ_CORPUS_DIR;

std::vector<fs::path> inputs_in(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The target of that name, null when none is linked in.
const FuzzTarget* target_named(const std::string& name) {
  for (const FuzzTarget& target : fuzz_targets()) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

// One target's corpus replayed through it.
class CorpusReplay : public testing::Test {
 public:
  explicit CorpusReplay(std::string name) : name_(std::move(name)) {}

  void TestBody() override {
    const FuzzTarget* target = target_named(name_);
    ASSERT_TRUE(target) << "no target " << name_ << " for its corpus";
    std::vector<fs::path> files = inputs_in(kCorpus / name_);
    EXPECT_FALSE(files.empty());
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      std::ifstream in(file, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LogCapture quiet;
      EXPECT_EQ(target->entry(bytes.data(), bytes.size()), 0);
    }
  }

 private:
  std::string name_;
};

// A suite per corpus folder, "FuzzRegression/<target>": each replays in a process of its own (a
// target stops the program on a fault), so one target's fault hides none of the others'. Made from
// the folders, which are there before any target registers itself.
const bool kCorpusSuitesRegistered = [] {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    testing::RegisterTest(("FuzzRegression/" + name).c_str(), "CorpusReplaysWithoutAFault", nullptr,
                          name.c_str(), __FILE__, __LINE__,
                          [name]() -> testing::Test* { return new CorpusReplay(name); });
  }
  return true;
}();

TEST(FuzzRegressionCorpus, EveryFolderBelongsToATargetAndEveryTargetHasOne) {
  std::set<std::string> names;
  for (const FuzzTarget& target : fuzz_targets()) names.insert(target.name);
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    EXPECT_TRUE(names.count(entry.path().filename().string())) << entry.path();
  }
  for (const std::string& name : names)
    EXPECT_TRUE(fs::is_directory(kCorpus / name)) << "no corpus for " << name;
}

}  // namespace
