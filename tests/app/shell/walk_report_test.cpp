/*
 * Checks that the walk report is asked for by its own command-line flag, and that once installed
 * it logs the name of a picture or text that a lookup misses while a text that is found leaves no
 * line.
 */
#include "app/shell/walk_report.h"

#include <gtest/gtest.h>

#include "app/toolkit/td_alert.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "ui/ui_image.h"

namespace {

TEST(WalkReport, AskedForOnTheCommandLineOnly) {
  const char* with[] = {"dustrek", "--headless", "--walk-report"};
  const char* without[] = {"dustrek", "--headless"};
  EXPECT_TRUE(walk_report_requested(3, const_cast<char**>(with)));
  EXPECT_FALSE(walk_report_requested(2, const_cast<char**>(without)));
}

TEST(WalkReport, MissingPicturesAndTextsAreLoggedAndFoundOnesAreNot) {
  TempDir folder("walk_report");
  path_make_dirs(path_join(folder.path(), "strings"));
  // The Home table holds Play alone, so the lookup of Quit below is the miss.
  path_write_file_atomic(path_join(folder.path(), "strings/Home.json"), R"({"Play": "PLAY"})");
  Bundle bundle(folder.path());
  LogCapture log;
  walk_report_install();
  UIImage::imageNamed("no_such_picture_anywhere");
  bundle.localizedStringForKey("Play", "", "Home");
  bundle.localizedStringForKey("Quit", "", "Home");
  // These handlers are set through static functions and so outlive the test; empty ones keep later
  // tests from logging through them.
  UIImage::setMissHandler({});
  Bundle::setStringMissHandler({});
  TDAlert::setShownHandler({});
  EXPECT_TRUE(log.contains("missing picture \"no_such_picture_anywhere\""));
  EXPECT_TRUE(log.contains("missing text \"Quit\" in string table Home"));
  EXPECT_FALSE(log.contains("\"Play\""));
}

}  // namespace
