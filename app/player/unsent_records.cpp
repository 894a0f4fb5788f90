/*
 * Uploads the locally kept records one request at a time, as a chain of callbacks rather than a
 * loop over all rows. resendUnsentRecords reads the rows into pending_; sendLast posts the last
 * usable one and returns, and the answer's callback drops that row and calls sendLast again.
 * sending_ is true while an answer is awaited, which keeps a new round from replacing pending_
 * under the callback that will erase its last row. Lasting results go to the database, since
 * pending_ is only the working list of one round.
 */
#include "app/player/unsent_records.h"

#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/record_refusal.h"
#include "app/player/server_reply.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/json_read.h"
#include "platform/base/log.h"

namespace {

// A stored track id as a 64-bit number; 0 for a text that is not one.
int64_t track_number(const Json& entry) {
  const std::string text = json_id_text(json_member(entry, "track_id")).value_or("");
  try {
    size_t used = 0;
    const long long number = std::stoll(text, &used);
    // stoll stops at the first character it cannot use: "12ab" gives 12 with used at 2, not 4, so
    // the text counts as no number.
    return used == text.size() ? number : 0;
  } catch (const std::exception&) {
    // An empty or non-numeric text and a number too large for the type all throw; the 0 makes
    // sendLast skip the row.
    return 0;
  }
}

// The parameters as they may be logged: without the credentials and the hashed social id that
// identifies the player.
std::string loggable(Json params) {
  // params is a copy, so erasing here leaves the request itself complete.
  for (const char* key : {"fbt", "auth_key", "server_auth", "player_fbid"}) params.erase(key);
  // With the default handler dump throws on invalid UTF-8; replace keeps a log line from stopping
  // the upload.
  return params.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

UnsentRecordsServices UnsentRecordsServices::standard() {
  UnsentRecordsServices services;
  services.client = &TorvandaClient::sharedClient();
  services.database = &Database::sharedDatabase();
  services.reachable = [] { return shell_answer(&AppShell::getNetworkReachable); };
  services.identity = [] { return TDPlayer::currentPlayer().serverIdentity(); };
  services.stageForServerId = [](int64_t serverId) { return TDCareer::career().stageForServerId(serverId); };
  return services;
}

UnsentRecords::UnsentRecords(UnsentRecordsServices services)
    : services_(std::move(services)), pending_(std::make_unique<Json>(Json::array())) {}

UnsentRecords::~UnsentRecords() = default;

void UnsentRecords::resendUnsentRecords() {
  if (sending_ || !services_.reachable()) return;
  Json rows = services_.database->getUnsentRecords();
  *pending_ = rows.is_array() ? std::move(rows) : Json::array();
  sendLast();
}

void UnsentRecords::sendLast() {
  // Cleared first so that leaving without a new POST, with an empty list or a signed-out player,
  // lets the next round start.
  sending_ = false;
  while (!pending_->empty()) {
    // Asked anew for each record, so signing out between two uploads ends the chain.
    const PlayerIdentity identity = services_.identity();
    if (!identity.signedIn()) return;
    const Json entry = pending_->back();
    const int64_t trackId = track_number(entry);
    if (trackId < 1) {
      LOG("neuploaduji rekord s podezrelym track_id ! %lld", static_cast<long long>(trackId));
      // Only the working list loses the row; the database is not told.
      pending_->erase(pending_->size() - 1);
      continue;
    }
    const Json* stage = services_.stageForServerId(trackId);
    const Json ghost = json_read(json_text(json_member(entry, "ghost")).value_or("")).value_or(Json());
    const Json* car = json_member(ghost, "car_data");
    RecordUpload upload;
    upload.trackId = json_id_text(json_member(entry, "track_id")).value_or("");
    upload.time = json_int32(json_member(entry, "time"));
    upload.ghost = json_text(json_member(entry, "ghost")).value_or("");
    upload.direction = json_int32(json_member(entry, "reversed"));
    // Without car data the car fields keep their defaults, and the record is still sent with its
    // stored ghost text.
    if (car) {
      upload.car = json_id_text(json_member(*car, "model")).value_or("");
      const Json* rating = json_member(*car, "rating");
      upload.carRating = rating && rating->is_number() ? rating->get<double>() : 0.0;
    }
    Json params = *TorvandaClient::record(identity, upload)->params;
    if (stage) {
      params["stage_key"] = json_text(json_member(*stage, "stage_key")).value_or("");
      params["official"] = 1;
    }
    LOG("uploading unsent record %s", loggable(params).c_str());
    const int32_t recordId = json_int32(json_member(entry, "record_id"));
    // Set before the POST: a callback that ran inside the call would otherwise have its own change
    // to the flag overwritten.
    sending_ = true;
    // The callbacks hold a raw this. alive_ dies with the object, so a late answer finds it
    // expired and returns before touching a member.
    std::weak_ptr<int> alive = alive_;
    services_.client->http().POST(
        "record", params,
        [this, alive, recordId](const HttpResponse& response) {
          if (alive.expired()) return;
          takeAnswer(recordId, server_reply_read(response.body, ServerReplyRule::CodeBelowOne));
          // Dropped whatever the answer was, so a refused record does not hold up the ones before
          // it.
          pending_->erase(pending_->size() - 1);
          sendLast();
        },
        [this, alive, recordId](const HttpError& error) {
          if (alive.expired()) return;
          LOG("record upload failed %s", error.reason.c_str());
          if (record_refused_for_good(error)) {
            // The server answers; only this record can never pass, so the others go on.
            record_set_aside(*services_.database, recordId, error);
            pending_->erase(pending_->size() - 1);
            sendLast();
            return;
          }
          // Other failures end the round here; the next resendUnsentRecords replaces the remaining
          // rows with a fresh read.
          sending_ = false;
        });
    return;
  }
}

void UnsentRecords::takeAnswer(int32_t recordId, const ServerReply& reply) {
  if (reply.outcome == ServerOutcome::Succeeded) {
    services_.database->updateRecordWithId(recordId, true);
    return;
  }
  // Only a definite answer counts; a body that is no answer at all may come from anything between.
  if (reply.outcome == ServerOutcome::Ignored) {
    LOG("record %d not stored by the server; it stays unsent", recordId);
    return;
  }
  // The count comes from the database; the comparison below chooses only which line is logged.
  const int refusals = services_.database->addRecordRefusal(recordId);
  if (refusals >= kRecordRefusalsToSetAside) {
    LOG("record %d refused by the server %d times (%s); set aside, it is not sent again", recordId, refusals,
        reply.message.c_str());
  } else {
    LOG("record %d refused by the server (%s); it stays unsent", recordId, reply.message.c_str());
  }
}
