/*
 * Starts each UI test with empty picture caches and turns failed picture lookups into test
 * failures.
 */
#include "tests/support/ui_screen_test.h"

#include "app/shell/td_image.h"
#include "ui/ui_image.h"

UiScreenTest::UiScreenTest() {
  // Pictures another test loaded may come from another bundle.
  UIImage::clearNameCache();
  TDImage::initInsetsCache();
  UIImage::setMissHandler([this](const std::string& name) {
    missedImages.push_back(name);
    ADD_FAILURE() << "no picture \"" << name << "\" in the bundle";
  });
}

UiScreenTest::~UiScreenTest() {
  // The handler captures this fixture, so it must go first.
  UIImage::setMissHandler({});
  UIImage::clearNameCache();
}
