/*
 * Sorts failed record uploads by HTTP status into lasting and passing refusals, and marks the
 * lasting ones in the database.
 */
#include "app/player/record_refusal.h"

#include "app/player/database.h"
#include "platform/base/log.h"
#include "platform/net/http_client.h"

bool record_refused_for_good(const HttpError& error) {
  switch (error.status) {
    case 400:  // malformed
    case 410:  // gone for good
    case 413:  // larger than the server takes
    case 414:
    case 415:
    case 422:
    case 431:
      return true;
    // Any other status counts as passing, so 401, 404 or 503 does not condemn the record.
    default:
      return false;
  }
}

void record_set_aside(Database& database, int32_t recordId, const HttpError& error) {
  if (database.setRecordAside(recordId)) {
    LOG("record %d refused for good by the server (%s); set aside, it is not sent again", recordId,
        error.reason.c_str());
  }
}
