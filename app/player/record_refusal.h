#pragma once

#include <cstdint>

class Database;
struct HttpError;

// Whether a failed "record" upload was refused for good: the server answered that it will never take
// this very request (too large, malformed), whatever the moment. Transport failures, time-outs, a busy
// or failing server, and refusals of the credentials or of the address may pass later.
bool record_refused_for_good(const HttpError& error);

// Sets the local record aside after such a refusal, with a log line: it is not sent again until a new
// time on its row makes it unsent afresh.
void record_set_aside(Database& database, int32_t recordId, const HttpError& error);
