#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/json_fwd.h"

// The application bundle: the folder of the program's read-only data (path_bundle_dir()), its
// information dictionary ("Info.json": build number, version) and its string tables
// ("strings/<table>.json", each a dictionary of key to text).
class Bundle {
 public:
  // The program's bundle.
  static Bundle& mainBundle();

  explicit Bundle(std::string path);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& bundlePath() const { return path_; }
  // The path of "<name>.<type>" (or "<name>" when type is empty) in the bundle; empty when the
  // file does not exist.
  std::string pathForResource(std::string_view name, std::string_view type) const;

  // The information dictionary; empty when the bundle has none.
  const Json& infoDictionary() const;
  // One of its values as text; empty when absent or not a text.
  std::string objectForInfoDictionaryKey(const std::string& key) const;

  // The text of `key` in string table `table` ("Localizable" when empty). A key the table lacks
  // gives `value`, or the key itself when `value` is empty.
  std::string localizedStringForKey(const std::string& key, const std::string& value,
                                    const std::string& table) const;
  // Told the table and key every time localizedStringForKey finds no text for the key, whichever
  // bundle is asked; empty: no one is told.
  using StringMissHandler = std::function<void(const std::string& table, const std::string& key)>;
  static void setStringMissHandler(StringMissHandler handler);

 private:
  const Json& table(const std::string& name) const;

  std::string path_;
  mutable std::unique_ptr<Json> info_;
  mutable std::map<std::string, std::unique_ptr<Json>> tables_;
};
