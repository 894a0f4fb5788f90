/*
 * Answers fetches and saves inside the call itself, on the caller's thread, with the no-account
 * error, and checks record names.
 */
#include "platform/services/cloud_record_database.h"

#include "platform/base/json.h"

CloudRecordDatabase& CloudRecordDatabase::privateDatabase() {
  static SignedOutCloudRecordDatabase database;
  return database;
}

void SignedOutCloudRecordDatabase::fetchRecord(const std::string&, FetchCompletion completion) {
  completion(nullptr, kNoAccountError);
}

void SignedOutCloudRecordDatabase::saveRecord(const std::string&, const Json&, SaveCompletion completion) {
  completion(kNoAccountError);
}

bool cloud_record_name_is_file_safe(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    // Dots and slashes end here, so "save_1" passes and "../a" does not.
    if (!allowed) return false;
  }
  return true;
}
