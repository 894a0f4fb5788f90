#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/json_fwd.h"

class Database;
struct ServerReply;
class TorvandaClient;
struct PlayerIdentity;

// What the resend of records works with.
struct UnsentRecordsServices {
  TorvandaClient* client = nullptr;
  Database* database = nullptr;
  std::function<bool()> reachable;
  std::function<PlayerIdentity()> identity;
  // The career stage whose server id it is; null when none.
  std::function<const Json*(int64_t serverId)> stageForServerId;

  // The shared client and store, the shell's reachability, the current profile and the career.
  static UnsentRecordsServices standard();
};

// Sends the local records the game server has not stored, one at a time from the last row towards
// the first. The root controller runs it whenever the network becomes reachable and after every
// social sign-in. A record the server refuses kRecordRefusalsToSetAside times, or once with a request
// it will never take (record_refused_for_good), is set aside; transport failures and answers that
// are no JSON object keep it for the next round.
class UnsentRecords {
 public:
  explicit UnsentRecords(UnsentRecordsServices services);
  ~UnsentRecords();
  UnsentRecords(const UnsentRecords&) = delete;
  UnsentRecords& operator=(const UnsentRecords&) = delete;

  // Starts sending unless a send is under way (that one goes on with the rows it read).
  void resendUnsentRecords();
  bool isSending() const { return sending_; }

 private:
  void sendLast();
  // Marks the record stored, or counts a definite refusal of it.
  void takeAnswer(int32_t recordId, const ServerReply& reply);

  UnsentRecordsServices services_;
  std::unique_ptr<Json> pending_;
  bool sending_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
