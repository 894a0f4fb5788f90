/*
 * Runs the game program as a child process with --editor-frame and checks its exit code and the
 * PNG it leaves. A track that opens must give a mostly green picture, and one that does not must
 * give no file. Each test works in its own temporary folder, which also holds the child's cache.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/base/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// Gathers stdout and stderr together in output. A child ended by a signal gives -1, like a failed
// popen, so a crash matches no expected exit code.
int run_game(const std::string& arguments, std::string* output) {
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  const std::string command = std::string(DUSTREK_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char chunk[512];
  while (size_t read = fread(chunk, 1, sizeof chunk, pipe)) output->append(chunk, read);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EditorFrame : public testing::Test {
 protected:
  // Must stay declared before cache_, whose initializer reads its path.
  TempDir dir_{"editor_frame_"};
  ScopedEnv cache_{"XDG_CACHE_HOME", dir_.path() + "/cache"};
};

}  // namespace

// The default track's opening view, in the editor's own colours: mostly the green of its ground.
TEST_F(EditorFrame, WritesOneFrameOfATrackToAPng) {
  const std::string png = dir_.path() + "/frame.png";
  std::string output;
  ASSERT_EQ(run_game("--editor-frame " + *utils_bundle_path("track1.json") + " " + png, &output), 0)
      << output;
  const std::optional<Image> frame = image_decode(utils_read_file(png), "frame");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 1280);
  EXPECT_EQ(frame->height, 720);
  int green = 0;
  for (int32_t i = 0; i < frame->pixels.length; i += 4) {
    const uint8_t* p = frame->pixels.data + i;
    // The sums are ints, so adding 8 cannot wrap: (90, 99, 90) counts, (90, 98, 90) does not.
    green += p[1] > p[0] + 8 && p[1] > p[2] + 8;
  }
  EXPECT_GT(green, 1280 * 720 / 2);
}

TEST_F(EditorFrame, ATrackThatCannotBeReadOrOpenedWritesNothing) {
  const std::string png = dir_.path() + "/frame.png";
  const std::string broken = dir_.path() + "/broken.json";
  std::FILE* file = std::fopen(broken.c_str(), "w");
  // Well-formed JSON, so the refusal must come from its content, not its syntax.
  std::fputs(R"({"theme": "nosuch"})", file);
  std::fclose(file);
  for (const std::string& track : {dir_.path() + "/missing.json", broken}) {
    std::string output;
    EXPECT_EQ(run_game("--editor-frame " + track + " " + png, &output), 1) << output;
    EXPECT_FALSE(path_exists(png)) << track;
  }
  std::string output;
  EXPECT_EQ(run_game("--editor-frame", &output), 2) << output;
}
