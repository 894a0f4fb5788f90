#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/json_fwd.h"

// The player's private database of named records kept by the cloud account. A record is a JSON
// object {"type": record type, "fields": {field name: value}}; dates are seconds since 1970.
// Completions arrive on a queue of the database's own, never on the caller's thread by promise:
// callers hand anything that touches the program to the main queue.
class CloudRecordDatabase {
 public:
  // Record, or null with the error text.
  using FetchCompletion = std::function<void(const Json& record, const std::string& error)>;
  // Empty error on success.
  using SaveCompletion = std::function<void(const std::string& error)>;

  virtual ~CloudRecordDatabase() = default;

  // The program's database: this platform has no cloud account, so nobody is signed in.
  static CloudRecordDatabase& privateDatabase();

  virtual void fetchRecord(const std::string& name, FetchCompletion completion) = 0;
  virtual void saveRecord(const std::string& name, const Json& record, SaveCompletion completion) = 0;
};

// The stand-in: every fetch and save completes at once with the no-account error.
class SignedOutCloudRecordDatabase : public CloudRecordDatabase {
 public:
  static constexpr const char* kNoAccountError = "no cloud account is signed in";
  void fetchRecord(const std::string& name, FetchCompletion completion) override;
  void saveRecord(const std::string& name, const Json& record, SaveCompletion completion) override;
};

// Whether a record name may name a file of a local store: 1 to 64 of [A-Za-z0-9_-], so no name can
// lead outside the store's folder.
bool cloud_record_name_is_file_safe(std::string_view name);
