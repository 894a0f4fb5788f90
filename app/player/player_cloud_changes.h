#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/weak_owner.h"

class CloudKeyValueStore;

// Hands every external change of `store` to the current profile's iCloudChangedKeys with the
// notification's changed keys and reason, for as long as `owner` lives. The root controller makes this
// connection at launch.
ObserverToken player_forward_cloud_changes(NotificationCenter& center, const CloudKeyValueStore& store,
                                           WeakOwner owner);
