/*
 * Reads the params multimap, which keeps values of one name in insertion order; value() gives
 * empty text both for a missing name and for an empty value.
 */
#include "server/protocol/received_request.h"

#include <set>

std::string ReceivedRequest::value(const std::string& key) const {
  auto found = params.find(key);
  return found == params.end() ? std::string() : found->second;
}

std::vector<std::string> ReceivedRequest::values(const std::string& key) const {
  std::vector<std::string> out;
  auto [begin, end] = params.equal_range(key);
  for (auto it = begin; it != end; ++it) out.push_back(it->second);
  return out;
}

std::vector<std::string> ReceivedRequest::keys() const {
  // The set drops repeated names.
  std::set<std::string> unique;
  for (const auto& [key, value] : params) unique.insert(key);
  return {unique.begin(), unique.end()};
}
