#pragma once

#include <map>
#include <string>
#include <vector>

// One request as a game server received it: the form parameters of its query string and body, each
// name with every value sent under it.
struct ReceivedRequest {
  std::string method;
  std::string path;  // without the leading "/"
  std::multimap<std::string, std::string> params;
  std::string user_agent;
  // False when the request carried credentials the server does not know.
  bool credentials_ok = true;

  bool has(const std::string& key) const { return params.count(key) > 0; }
  // The first value of `key`, or empty text.
  std::string value(const std::string& key) const;
  // Every value of `key` in the order sent.
  std::vector<std::string> values(const std::string& key) const;
  // The parameter names, each once.
  std::vector<std::string> keys() const;
};
