/*
 * Packs a finished run into ghost text and sends records and race reports to the game server. Both
 * senders build a request from the current player's identity and stop when none results. A
 * record's answer comes back through callbacks that update its local row, whereas a race report
 * leaves no local trace beyond the log.
 */
#include "app/race/race_record_upload.h"

#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/record_refusal.h"
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

std::string race_ghost_text(const Json& record, const Json& carData) {
  Json ghost = {{"time", record.value("time", Json())},
                {"checkpoints", record.value("checkpoints", Json())},
                {"car_data", carData}};
  // The record keeps its replay as text; it is parsed here so that it nests as JSON instead of
  // being sent as a quoted string. A missing replay or one that does not parse becomes null.
  const std::optional<std::string> replay = json_text(json_member(record, "replay"));
  ghost["replay"] = replay ? utils_json_from_string(*replay).value_or(Json()) : Json();
  return utils_json_to_string(ghost).value_or("{}");
}

void race_upload_record(TorvandaClient& client, Database& database, const RecordUpload& upload,
                        int64_t rowId) {
  const std::optional<ServerRequest> request =
      TorvandaClient::record(TDPlayer::currentPlayer().serverIdentity(), upload);
  if (!request) return;
  // The callbacks keep this plain pointer until the answer arrives, so the database must outlive
  // the request.
  Database* store = &database;
  client.call(
      *request, ServerReplyRule::CodeBelowOne,
      [store, rowId](const ServerReply& reply) {
        if (reply.outcome != ServerOutcome::Succeeded) {
          LOG("record not stored by the server (%s); it stays unsent", reply.message.c_str());
          return;
        }
        // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
        // would throw here, before the row is marked.
        LOG("set track record: %s",
            reply.object->dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        if (rowId >= 0) store->updateRecordWithId(static_cast<int32_t>(rowId), true);
      },
      [store, rowId](const HttpError& error) {
        LOG("record upload failed %s", error.reason.c_str());
        // Other failures leave the row untouched, and a negative rowId means there is no row to
        // set aside.
        if (rowId >= 0 && record_refused_for_good(error))
          record_set_aside(*store, static_cast<int32_t>(rowId), error);
      });
}

void race_report_game(TorvandaClient& client, const std::string& alias, const std::string& trackId) {
  const std::optional<ServerRequest> request =
      TorvandaClient::markGame(TDPlayer::currentPlayer().serverIdentity(), alias, trackId);
  if (!request) return;
  // The hashed social id identifies the player: it stays out of the log.
  LOG("player_alias: %s", alias.c_str());
  LOG("track_id hash: %s", trackId.c_str());
  client.call(*request, ServerReplyRule::CodeZero, nullptr,
              [](const HttpError& error) { LOG("%s", error.reason.c_str()); });
}
