/*
 * Registers one observer, limited to notifications sent by the given store, that unpacks the
 * notification and passes it to the profile. The profile is looked up on each notification, so a
 * change goes to whichever player is current then.
 */
#include "app/player/player_cloud_changes.h"

#include <string>
#include <vector>

#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"
#include "platform/foundation/cloud_key_value_store.h"

ObserverToken player_forward_cloud_changes(NotificationCenter& center, const CloudKeyValueStore& store,
                                           WeakOwner owner) {
  return center.addObserver(
      owner, kCloudKeyValueStoreDidChangeExternallyNotification, &store,
      [](const Notification& notification) {
        std::vector<std::string> keys;
        const Json* changed = json_member(notification.userInfo, kCloudKeyValueStoreChangedKeysKey);
        if (changed && changed->is_array()) {
          for (const Json& key : *changed) {
            // Entries that are not texts are skipped; a missing or malformed list still reports
            // the change, with no keys.
            if (key.is_string()) keys.push_back(key.get<std::string>());
          }
        }
        // Reads 0 when the reason is missing.
        int reason = json_int32(json_member(notification.userInfo, kCloudKeyValueStoreChangeReasonKey));
        TDPlayer::currentPlayer().iCloudChangedKeys(keys, reason);
      });
}
