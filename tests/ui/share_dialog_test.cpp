/*
 * Checks how a shared picture is saved and how the dialog around it behaves. The first two tests
 * call the folder lookup and the save function directly; the last drives the dialog through taps
 * on its buttons and follows its message, the clipboard and the files on disk. Files go under a
 * temporary root that belongs to the test process and is removed before and after each test.
 */
#include "ui/share_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/foundation/pasteboard.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/ui_image.h"
#include "ui/window.h"

namespace {

// A 6 x 4 picture in one opaque colour, four bytes to a pixel, so any pixel read back from a saved
// file can be checked against the same values.
std::shared_ptr<UIImage> picture() {
  std::vector<uint8_t> rgba(6 * 4 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 1] = 10;
    rgba[i + 2] = 30;
    rgba[i + 3] = 255;
  }
  return UIImage::imageWithRGBA(rgba.data(), 6, 4, 1);
}

class ShareDialogTest : public UiLoopTest {
 protected:
  ShareDialogTest() {
    // The process id keeps test processes that run side by side out of each other's files. The
    // removal that follows clears what an earlier process with the same id may have left, as the
    // tests count the files they find.
    root = std::filesystem::temp_directory_path() / ("dustrek_share_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
  }
  ~ShareDialogTest() override { std::filesystem::remove_all(root); }

  std::filesystem::path root;
};

TEST_F(ShareDialogTest, PicturesFolderComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> pictures;
    std::optional<std::string> home;
    std::string folder;
  };
  // An absolute pictures path wins; otherwise the folder is Pictures under the home folder, and
  // with neither given the result is an empty string.
  const Case cases[] = {
      {"/data/pics", "/home/u", "/data/pics"},
      {"relative/pics", "/home/u", "/home/u/Pictures"},  // only absolute paths count
      {std::nullopt, "/home/u", "/home/u/Pictures"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv pictures("XDG_PICTURES_DIR", c.pictures);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(share_pictures_dir(), c.folder);
  }
}

TEST_F(ShareDialogTest, SavingWritesAFreshPngEachTimeAndSaysWhereOrWhyNot) {
  // Neither this folder nor its parent exists yet, so the first save has to make both.
  std::string folder = (root / "Pictures").string();
  SharedPictureResult first = share_save_picture(*picture(), folder);
  SharedPictureResult second = share_save_picture(*picture(), folder);
  ASSERT_TRUE(first.saved) << first.message;
  ASSERT_TRUE(second.saved) << second.message;
  EXPECT_NE(first.path, second.path);
  EXPECT_EQ(first.message, "Saved to " + first.path);
  auto back = UIImage::imageWithContentsOfFile(first.path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pixelWidth(), 6);
  // PNG is lossless, so the red value must come back exactly.
  EXPECT_EQ(back->pixelAt(3, 2).r, 200);
  // Nothing but the two pictures: no temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

  // A file where the folder should be.
  std::string blocked = (root / "blocked").string();
  std::filesystem::create_directories(root);
  {
    // Opening for writing leaves an empty plain file under the name, which makes it impossible to
    // create a folder there.
    std::FILE* f = std::fopen(blocked.c_str(), "w");
    std::fclose(f);
  }
  SharedPictureResult failed = share_save_picture(*picture(), blocked);
  EXPECT_FALSE(failed.saved);
  EXPECT_EQ(failed.message, "Could not save the picture to " + blocked + ": the folder cannot be made");
}

TEST_F(ShareDialogTest, SaveSavesIntoThePicturesFolderCopyTakesTheTextAndCloseRemovesTheDialog) {
  ScopedEnv pictures("XDG_PICTURES_DIR", (root / "mine").string());
  auto screen = std::make_shared<Window>(rect_make(0, 0, 480, 320));
  // Taps the middle of a button. Its centre is converted from the button's own coordinates to
  // those of the window, which is where touches are given.
  auto tap = [&](const Button& button) {
    Point at = button.convertPointToView({button.bounds().midX(), button.bounds().midY()}, nullptr);
    screen->touchBegan(1, at);
    screen->touchEnded(1, at);
  };
  auto dialog = ShareDialog::create(screen->bounds(), "Dustrek rocks!", picture());
  screen->addSubview(dialog);
  EXPECT_EQ(dialog->message(), "");
  tap(*dialog->saveButton());
  // Finding the text at position 0 makes this a prefix test; the rest of the file name is left
  // open because it differs from save to save.
  ASSERT_EQ(dialog->message().rfind("Saved to " + (root / "mine").string() + "/Dustrek ", 0), 0u)
      << dialog->message();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "mine"), {}), 1);

  // The text goes onto the clipboard as it stands, the picture stays where it was saved.
  Pasteboard::general().setString("");
  tap(*dialog->copyButton());
  EXPECT_EQ(Pasteboard::general().string(), "Dustrek rocks!");
  EXPECT_EQ(dialog->message(), "The text is on the clipboard");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "mine"), {}), 1);

  tap(*dialog->closeButton());
  EXPECT_EQ(dialog->superview(), screen.get());  // fading out
  // The dialog stays in the window while it fades, so the test clock has to move on before it is
  // gone.
  loop.advance(0.3);
  EXPECT_EQ(dialog->superview(), nullptr);
}

}  // namespace
