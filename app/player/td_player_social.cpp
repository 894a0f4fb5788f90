/*
 * Links the player to a social account, its registered friends and their pictures. The account's
 * user id is turned into a hash through a format from the settings, and that hash serves as the
 * identity in server requests, settings and picture cache names. After sign-on the identity is
 * stored, then rewards and friends are requested; a friends reply is merged, saved and turned into
 * a queue of pictures, which are downloaded one by one. Replies arrive through callbacks that may
 * outlive the player, so each of them tests a weak pointer before doing anything else.
 */
#include "app/player/database.h"
#include "app/player/picture_download.h"
#include "app/player/player_json.h"
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "common/utils/digest.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/social_sign_in.h"

namespace {

// Stands in for the hash when there is none, so the stored id is then this word and not an empty
// string.
constexpr const char* kUnsigned = "unsigned";
constexpr const char* kPlaceholder = "%@";
constexpr size_t kFormatLength = 12;
constexpr size_t kPlaceholderAt = 4;
constexpr const char* kRegisteredFriendsKey = "kPlayerRegisteredFriends";
constexpr const char* kFriendsPicturesKey = "kPlayerRegisteredFriendsPictures";

// The hashing format when the settings hold a valid one: 12 characters with the one "%@" at the
// fifth and no other "%".
std::optional<std::string> social_id_format(const KeyValueStore& settings) {
  std::string format = settings.stringForKey(kSocialIdFormatKey);
  // The length is tested first because compare throws when its start position lies beyond the end
  // of the string.
  if (format.size() != kFormatLength || format.compare(kPlaceholderAt, 2, kPlaceholder) != 0)
    return std::nullopt;
  // The first search starts after the placeholder's own percent sign and finds a second one; the
  // other search finds one that comes too early. For example, "abcd%@efghij" passes, while
  // "a%cd%@efghij" fails on the second test.
  if (format.find('%', kPlaceholderAt + 1) != std::string::npos || format.find('%') != kPlaceholderAt) {
    return std::nullopt;
  }
  return format;
}

// The picture address of a registered friend's entry, when it has one.
std::optional<std::string> friend_picture_address(const Json& entry) {
  const Json* picture = json_member(entry, "picture");
  const Json* data = picture ? json_member(*picture, "data") : nullptr;
  return data ? json_text(json_member(*data, "url")) : std::nullopt;
}

Json dictionary_or_empty(const Json& value) { return value.is_object() ? value : Json::object(); }

}  // namespace

std::string TDPlayer::getHashedFacebookID(const std::string& userId) const {
  std::optional<std::string> format = social_id_format(*services_.settings);
  if (!format) return {};
  // The user id takes the place of the two placeholder characters before hashing: with the format
  // "abcd%@efghij" and the id 42, the hashed text is "abcd42efghij".
  return utils_md5_hex(format->replace(kPlaceholderAt, 2, userId));
}

// The result is never empty: no social service, no token or no valid format all give the unsigned
// marker. Code that needs to tell a real hash from a missing one should use the overload with a
// user id, which returns an empty string.
std::string TDPlayer::getHashedFacebookID() const {
  std::optional<SocialAccessToken> token =
      services_.social ? services_.social->currentAccessToken() : std::nullopt;
  std::string hashed = token ? getHashedFacebookID(token->userID) : std::string();
  return hashed.empty() ? kUnsigned : hashed;
}

PlayerIdentity TDPlayer::serverIdentity() const {
  PlayerIdentity identity;
  std::optional<SocialAccessToken> token =
      services_.social ? services_.social->currentAccessToken() : std::nullopt;
  // The hash and the token are filled in together or not at all. Testing the overload with a user
  // id keeps the unsigned marker out of the identity sent to the server.
  if (token && !token->tokenString.empty() && !getHashedFacebookID(token->userID).empty()) {
    identity.hashedSocialId = getHashedFacebookID(token->userID);
    identity.socialToken = token->tokenString;
  }
  identity.serverID = serverID_.value_or("");
  identity.serverAuth = serverAuth_.value_or("");
  identity.playerID = playerID_.value_or("");
  return identity;
}

void TDPlayer::checkNewFacebookUser() {
  const std::string stored = services_.settings->stringForKey("signedInFacebookId");
  const std::string current = getHashedFacebookID();
  // The hashed id names the player: only whether it changed is logged.
  if (!stored.empty() && stored == current) {
    LOG("tento facebook account je aktualne zapsan");
    // Already signed on here: checking again would welcome the player back at every sign-in.
    checkRegisteredFriends();
    checkRewardsOnServer();
    return;
  }
  LOG("social account %s", stored.empty() ? "new on this device" : "changed");
  shell_answer(&AppShell::checkPlayerOnServer);
}

void TDPlayer::playerDidSignOnServer() {
  services_.center->postNotificationName(kFacebookSessionStateChanged);
  KeyValueStore& settings = *services_.settings;
  // An absent value removes its key, so an alias or country left by an earlier player does not
  // stay with the new one.
  auto store = [&settings](const std::optional<std::string>& value, const char* key) {
    if (value) {
      settings.setString(*value, key);
    } else {
      settings.removeObjectForKey(key);
    }
  };
  // This value is always present, so the key is always written. It is what checkNewFacebookUser
  // compares with at the next sign-in.
  store(getHashedFacebookID(), "signedInFacebookId");
  store(alias_, "signedInFacebookAlias");
  store(country_, "signedInFacebookCountry");
  store(serverID_, "signedInPlayerId");
  settings.synchronize();
  checkRewardsOnServer();
  checkRegisteredFriends();
  shell_answer(&AppShell::logNamedEvent, std::string("Facebook Connect"), std::string("Player Level"),
               std::to_string(getPlayerLevel()),
               Json{{"rallies_completed", getRalliesCompletedCount()},
                    {"total_sessions", getRetentionTotal()},
                    {"ugc_tracks_played", Database::sharedDatabase().getRecordsCount()}});
}

void TDPlayer::playerDidSignOut() {
  services_.center->postNotificationName(kFacebookSessionStateChanged);
  // With the stored id gone, the next checkNewFacebookUser takes the path through the server
  // instead of treating the player as already signed on.
  for (const char* key :
       {"signedInFacebookId", "signedInFacebookAlias", "signedInFacebookCountry", kRegisteredFriendsKey}) {
    services_.settings->removeObjectForKey(key);
  }
  services_.settings->synchronize();
}

void TDPlayer::checkRegisteredFriends() {
  *facebook_friends_registered_ =
      dictionary_or_empty(services_.settings->dictionaryForKey(kRegisteredFriendsKey));
  // The callbacks hold a weak pointer and not the player itself, so a pending request does not
  // keep the player alive. The stored friends loaded above are available until the reply comes,
  // and remain if it fails.
  std::weak_ptr<int> alive = alive_;
  services_.client->call(
      TorvandaClient::friends(serverIdentity()), ServerReplyRule::CodeZero,
      [this, alive](const ServerReply& reply) {
        // The expiry test has to come first, since the members may be used only while the player
        // exists.
        if (alive.expired() || reply.outcome == ServerOutcome::Ignored) return;
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("friends: %s", reply.message.c_str());
          return;
        }
        const Json* friends = json_member(*reply.object, "friends");
        if (friends && friends->is_object()) parseRegisteredFriends(*friends);
      },
      [alive](const HttpError& error) {
        if (!alive.expired()) LOG("friends request failed: %s", error.reason.c_str());
      });
}

void TDPlayer::parseRegisteredFriends(const Json& friends) {
  if (!facebook_friends_registered_->is_object()) *facebook_friends_registered_ = Json::object();
  // Merges by key: a friend in the reply replaces the stored entry, and one missing from the reply
  // is kept. Stored friends A and B with a reply of B and C give A, B and C.
  for (const auto& [key, entry] : friends.items()) (*facebook_friends_registered_)[key] = entry;
  services_.settings->setObject(*facebook_friends_registered_, kRegisteredFriendsKey);
  services_.settings->synchronize();
  loadFriendsPictures();
}

std::vector<std::string> TDPlayer::registeredFriendIds() const {
  std::vector<std::string> ids;
  if (!facebook_friends_registered_->is_object()) return ids;
  // The ids are the keys of the friends object, not a member of the entries.
  for (const auto& [key, entry] : facebook_friends_registered_->items()) ids.push_back(key);
  return ids;
}

void TDPlayer::loadFriendsPictures() {
  *facebook_friends_pictures_ =
      dictionary_or_empty(services_.settings->dictionaryForKey(kFriendsPicturesKey));
  *pictures_to_load_ = Json::array();
  if (facebook_friends_registered_->is_object()) {
    for (const Json& entry : *facebook_friends_registered_) {
      std::optional<std::string> url = friend_picture_address(entry);
      if (!url) continue;
      const std::string id = json_text(json_member(entry, "facebook_id")).value_or("");
      std::optional<std::string> file = picture_cache_file(id);
      // An entry is queued only if its id gives a cache file and its address is accepted; one bad
      // entry is skipped without stopping the others.
      if (!file || !picture_address_allowed(*url)) {
        LOG("friend picture skipped: unusable id or address");
        continue;
      }
      const Json* known = json_member(*facebook_friends_pictures_, id);
      bool queue = !known;
      // When both the record and the file exist, the address decides: the same address needs no
      // download, and a changed one fetches the new picture. A record without an address counts as
      // changed, because an empty optional never equals a filled one.
      if (known && path_exists(*file)) queue = json_text(json_member(*known, "url")) != url;
      if (queue) pictures_to_load_->push_back({{"id", id}, {"url", *url}});
    }
  }
  // If a download is already running this returns at once, and the running one takes its next
  // entry from the rebuilt queue.
  loadNextFacebookPicture();
}

PictureDownload& TDPlayer::pictureDownload() {
  // Created on first use and then shared by friend and player pictures. The player owns it, so the
  // returned reference must not outlive the player.
  if (!pictureDownload_)
    pictureDownload_ = std::make_unique<PictureDownload>(*services_.settings, *services_.loop);
  return *pictureDownload_;
}

void TDPlayer::loadNextFacebookPicture() {
  // One download at a time: the one running goes on with the queue when it ends.
  if (pictureLoading_ || !pictures_to_load_->is_array() || pictures_to_load_->empty()) return;
  // Entries are taken from the back, so the one queued last is loaded first. The copy is needed
  // because the erase destroys the element.
  Json entry = pictures_to_load_->back();
  pictures_to_load_->erase(pictures_to_load_->size() - 1);
  const std::string id = json_text(json_member(entry, "id")).value_or("");
  const std::string url = json_text(json_member(entry, "url")).value_or("");
  std::optional<std::string> file = picture_cache_file(id);
  if (!file) {
    LOG("friend picture skipped: unusable id");
    // The recursion ends because the entry has already been removed, so each call works on a
    // shorter queue.
    return loadNextFacebookPicture();
  }
  // Set before the fetch, so that a callback clears the flag after it was set and not before.
  pictureLoading_ = true;
  std::weak_ptr<int> alive = alive_;
  pictureDownload().fetch(url, Json::object(), *file,
                          [this, alive, id, entry](const std::optional<std::string>& failure) {
                            if (alive.expired()) return;
                            // Must be cleared before the next entry is started, or
                            // loadNextFacebookPicture would see a running download and return.
                            pictureLoading_ = false;
                            if (failure) {
                              LOG("picture download failed: %s", failure->c_str());
                              return;
                            }
                            if (!facebook_friends_pictures_->is_object())
                              *facebook_friends_pictures_ = Json::object();
                            (*facebook_friends_pictures_)[id] = entry;
                            // The record is written only after a successful download, so its
                            // address is that of the picture last fetched. loadFriendsPictures
                            // relies on this when it looks for changed addresses.
                            services_.settings->setObject(*facebook_friends_pictures_, kFriendsPicturesKey);
                            services_.settings->synchronize();
                            loadNextFacebookPicture();
                          });
}

void TDPlayer::loadPlayerPicture(std::function<void()> done) {
  LOG("load player picture");
  const PlayerIdentity identity = serverIdentity();
  std::optional<SocialAccessToken> token =
      services_.social ? services_.social->currentAccessToken() : std::nullopt;
  // A picture needs both a signed-in identity, whose hash names the cache file, and a token, whose
  // user id goes into the request. The returns before the fetch do not call done.
  if (!identity.signedIn() || !token) return;
  std::optional<std::string> file = picture_cache_file(identity.hashedSocialId);
  if (!file) return;
  if (path_exists(*file)) LOG("photo already in cache");
  // The user id goes into the address, so it must be a plain id.
  if (!picture_cache_file(token->userID)) {
    LOG("player picture: unusable user id");
    return;
  }
  std::string graph = services_.social->graphAddress();
  // The slash keeps the user id from running into the last part of the address; an empty address
  // is left as it is.
  if (!graph.empty() && graph.back() != '/') graph += '/';
  std::weak_ptr<int> alive = alive_;
  pictureDownload().fetch(graph + token->userID + "/picture", Json{{"type", "large"}}, *file,
                          [alive, done](const std::optional<std::string>& failure) {
                            if (alive.expired()) return;
                            if (failure) {
                              LOG("player picture failed: %s", failure->c_str());
                            } else {
                              LOG("player picture cached");
                            }
                            // Runs after a failure as well as a success, so the caller cannot take
                            // it as proof that a picture exists.
                            if (done) done();
                          });
}

void TDPlayer::playerPictureRequestCompleted(const Json& reply) {
  std::optional<std::string> url = friend_picture_address(reply);
  if (!url) return;
  if (!pictures_to_load_->is_array()) *pictures_to_load_ = Json::array();
  // The reply has the same nested picture form as a friend's entry, so it can share the friends'
  // queue. Added at the back, it is the next entry to be loaded.
  pictures_to_load_->push_back({{"id", getHashedFacebookID()}, {"url", *url}});
  loadNextFacebookPicture();
}

Json TDPlayer::friendForHashedFacebookID(const std::string& hashedId) const {
  // The empty hash must be refused here: without a valid format each friend's id hashes to an
  // empty string, and the first friend with an id would match.
  if (hashedId.empty() || !facebook_friends_->is_array()) return Json();
  for (const Json& entry : *facebook_friends_) {
    std::optional<std::string> id = json_id_text(json_member(entry, "id"));
    // A hash cannot be turned back into an id, so each friend's id is hashed in turn until one
    // matches. The result is a copy of the entry, or null when there is no match.
    if (id && getHashedFacebookID(*id) == hashedId) return entry;
  }
  return Json();
}
