/*
 * Checks which observers a NotificationCenter calls for a post, and in what order, and how
 * observers leave it: by owner and name, by token, or through the death of their owner. Callbacks
 * made by record append to the fixture's received list, so a test posts and then compares that
 * list with the expected sequence. Delivery happens inside postNotificationName, so the results
 * can be read as soon as it returns.
 */
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct Received {
  std::string name;
  const void* object;
  Json info;
};

class NotificationCenterTest : public testing::Test {
 protected:
  // The label is put before the notification's name, so one list shows both which observer was
  // called and for what, as in "token:a".
  NotificationCenter::Callback record(const std::string& who) {
    return [this, who](const Notification& n) {
      received.push_back({who + ":" + n.name, n.object, n.userInfo});
    };
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& r : received) out.push_back(r.name);
    return out;
  }

  NotificationCenter center;
  std::vector<Received> received;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderWithUserInfo) {
  int sender = 0;
  int other_sender = 0;
  center.addObserver(owner, "kGameCashAdjustNotification", nullptr, record("any"));
  center.addObserver(owner, "kGameCashAdjustNotification", &sender, record("from sender"));
  center.addObserver(owner, "", nullptr, record("all"));

  // The three posts make six deliveries: three observers match the first, two the second, whose
  // sender differs, and one the third. Within a post, observers are called in the order they were
  // added.
  center.postNotificationName("kGameCashAdjustNotification", &sender, Json{{"amount", -250}});
  center.postNotificationName("kGameCashAdjustNotification", &other_sender);
  center.postNotificationName("navbarBackTap");

  EXPECT_EQ(names(), (std::vector<std::string>{
                         "any:kGameCashAdjustNotification", "from sender:kGameCashAdjustNotification",
                         "all:kGameCashAdjustNotification", "any:kGameCashAdjustNotification",
                         "all:kGameCashAdjustNotification", "all:navbarBackTap"}));
  EXPECT_EQ(received[0].object, &sender);
  EXPECT_EQ(received[0].info["amount"], -250);
  // Entry 3 is the first delivery of the second post, which passed no user info, so its info is a
  // null Json.
  EXPECT_TRUE(received[3].info.is_null());
}

TEST_F(NotificationCenterTest, RemovalByOwnerNameAndToken) {
  auto second = std::make_shared<int>(0);
  center.addObserver(owner, "a", nullptr, record("owner"));
  center.addObserver(owner, "b", nullptr, record("owner"));
  // This observer has no owner whose death could end it, so the token is the means to remove it.
  ObserverToken token = center.addObserver({}, "a", nullptr, record("token"));
  center.addObserver(second, "a", nullptr, record("second"));

  // Only this owner's observer of "a" goes. Its observer of "b" and the other observers of "a"
  // stay.
  center.removeObserver(owner, "a");
  center.postNotificationName("a");
  center.postNotificationName("b");
  EXPECT_EQ(names(), (std::vector<std::string>{"token:a", "second:a", "owner:b"}));

  received.clear();
  center.removeObserver(token);
  center.removeObserver(second);
  center.removeObserver(WeakOwner{});  // removes nothing
  center.postNotificationName("a");
  center.postNotificationName("b");
  EXPECT_EQ(names(), (std::vector<std::string>{"owner:b"}));
}

// Two bases with virtual functions and data of their own lie at different addresses inside
// TwoBases, so pointers to them differ although they belong to one object.
struct FirstBase {
  virtual ~FirstBase() = default;
  int first = 0;
};
struct SecondBase {
  virtual ~SecondBase() = default;
  int second = 0;
};
struct TwoBases : FirstBase, SecondBase {};

TEST_F(NotificationCenterTest, RemovalFindsTheOwnerWhateverBaseItWasAddedAs) {
  auto both = std::make_shared<TwoBases>();
  center.addObserver(std::static_pointer_cast<SecondBase>(both), "a", nullptr, record("both"));
  center.addObserver(std::static_pointer_cast<SecondBase>(both), "b", nullptr, record("both"));
  // The observer was added through SecondBase and is removed through FirstBase. Comparing
  // addresses would miss it; what the two pointers share is their ownership of the same object.
  center.removeObserver(std::static_pointer_cast<FirstBase>(both), "a");
  center.postNotificationName("a");
  center.postNotificationName("b");
  EXPECT_EQ(names(), (std::vector<std::string>{"both:b"}));
  center.removeObserver(both);
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ObserversOfADeadOwnerAreDropped) {
  center.addObserver(owner, "a", nullptr, record("owner"));
  EXPECT_EQ(center.observerCount(), 1u);
  owner.reset();
  // An observer with a dead owner is no longer counted, even before the next post.
  EXPECT_EQ(center.observerCount(), 0u);
  center.postNotificationName("a");
  EXPECT_TRUE(received.empty());
}

TEST_F(NotificationCenterTest, ChangesDuringAPostApplyToTheNextPost) {
  // Captured by reference, because the token is only known after the first callback has been
  // added.
  ObserverToken second = 0;
  center.addObserver(owner, "a", nullptr, [&](const Notification&) {
    received.push_back({"first", nullptr, Json()});
    center.removeObserver(second);
    center.addObserver(owner, "a", nullptr, record("added"));
  });
  second = center.addObserver(owner, "a", nullptr, record("second"));
  center.postNotificationName("a");
  // The removal takes effect within the running post, as second is not called, while the observer
  // added during it has to wait.
  EXPECT_EQ(names(), (std::vector<std::string>{"first"}));
  center.postNotificationName("a");
  // The second post calls first and the observer added during the first post. The one that first
  // adds this time is again left out.
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "first", "added:a"}));
}

}  // namespace
