/*
 * Replays the stored corpus of every fuzz target as ordinary tests, one per target, through the
 * same check function the fuzzer calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "FuzzTargets.h"

namespace {
namespace fs = std::filesystem;

/// The kept inputs of a target: the seeds written by hand and whatever scripts/fuzz found.
std::vector<fs::path> CorpusOf(const fuzz::Target& target) {
    // Built from the path this source was compiled under, so the source tree must still be there
    // when the test runs.
    const fs::path folder = fs::path(__FILE__).parent_path() / "corpus" / target.name;
    std::vector<fs::path> files;
    // With an error code, a missing folder yields no entries instead of throwing; the test then
    // fails on its empty list.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps failures in a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps line endings and other bytes exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CorpusReplay : public testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusReplay, EveryKeptInputIsReadWithoutFault) {
    const fuzz::Target& target = GetParam();
    const std::vector<fs::path> files = CorpusOf(target);
    ASSERT_FALSE(files.empty()) << "no corpus for " << target.name << " in tests/fuzz/corpus/" << target.name;
    for (const fs::path& file : files) {
        EXPECT_EQ(target.check(ReadFile(file)), "") << file.filename().string();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const testing::TestParamInfo<fuzz::Target>& param) {
                             // Test names accept only letters, digits and underscores, so target
                             // names must too.
                             return std::string(param.param.name);
                         });
}  // namespace
