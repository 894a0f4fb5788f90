#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/json_fwd.h"

class Database;
class TorvandaClient;
struct RecordUpload;

// The ghost text sent with a record (GhostRecord): {"time", "checkpoints", "replay" (the replay
// record's JSON array, not its text), "car_data"} with sorted keys.
std::string race_ghost_text(const Json& record, const Json& carData);

// A new personal record to the game server ("record"). Nothing while the player is not signed in
// with the social service. The local row `rowId` (none below 0) is marked uploaded only when the
// server's answer counts the record stored; a refusal or a failure leaves it for the resend of unsent
// records, except a request the server will never take (record_refused_for_good), which sets the row
// aside. The request goes on when the race screen is gone.
void race_upload_record(TorvandaClient& client, Database& database, const RecordUpload& upload,
                        int64_t rowId);

// A race on a downloaded track to the game server ("player/mark_game"). Nothing while signed out.
void race_report_game(TorvandaClient& client, const std::string& alias, const std::string& trackId);
