/*
 * Loads a bundle catalogue by unpacking its LZ4 container and parsing the text as JSON, treating a
 * broken container as fatal but unusable JSON as an empty catalogue.
 */
#include "app/player/catalogue_file.h"

#include <optional>

#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

Json catalogue_read_bundle_file(const char* name) {
  std::optional<ByteBuffer> text = utils_lz4_unpack(utils_read_bundle_file(name));
  if (!text) FATAL("bundle file %s: broken LZ4 container", name);
  std::optional<Json> catalogue = utils_json_from_data(utils_buffer_to_data(*text));
  // The optional is tested first, since a failed parse leaves no value to ask for its type.
  if (!catalogue || !catalogue->is_object()) {
    LOG("bundle file %s holds no JSON object: the catalogue is empty", name);
    return Json::object();
  }
  return std::move(*catalogue);
}
