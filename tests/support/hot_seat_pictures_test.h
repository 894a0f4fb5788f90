#pragma once

#include <memory>

#include "tests/support/device_pictures_test.h"

class PartyPlay;
class TDAlert;
class TorvandaController;

// The picture tests of the hot-seat screens and dialogs: the root controller at home (splash, home
// and its cover gone) over the shared party of the test's settings, on each device given.
class HotSeatPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The dialog shown through the root controller and faded in.
  void present(const std::shared_ptr<TDAlert>& dialog);

  std::shared_ptr<TorvandaController> controller;
  PartyPlay* party = nullptr;
};
