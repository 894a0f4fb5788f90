/*
 * Reads the JSON list of pictures into ArtImages, gathering faults instead of stopping at the
 * first. art_read_list resolves an entry's "like", wraps the result in an EntryReader and passes
 * it to the reader for its "draw" word. Where a field is wrong, the readers report it, put in a
 * default and read on, so one run can show many faults. Those defaults never reach the caller,
 * because a single new fault makes art_read_list return nothing.
 */
#include "tools/ui_art/art_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "platform/base/json.h"

namespace {

using Json = nlohmann::json;

// The fault text in art_read_list spells out this number, so the two change together.
constexpr size_t kMaxNameLength = 63;

// Whether a name can be a flag's: two lower-case letters.
bool flag_code(const std::string& name) {
  return name.size() == 2 && name[0] >= 'a' && name[0] <= 'z' && name[1] >= 'a' && name[1] <= 'z';
}

// Reads one entry's fields, reporting what is wrong with them.
class EntryReader {
 public:
  // Keeps a reference to the entry, which must outlive the reader; the name is copied and put
  // before each fault.
  EntryReader(const Json& entry, std::string name, std::vector<std::string>* faults)
      : entry_(entry), name_(std::move(name)), faults_(faults) {}

  void fault(const std::string& text) { faults_->push_back(name_ + ": " + text); }

  bool has(const char* key) const { return entry_.contains(key); }

  // An absent key gives the fallback silently; a key of the wrong type gives it with a fault.
  double number(const char* key, double fallback) {
    if (!has(key)) return fallback;
    if (!entry_[key].is_number()) fault(std::string("\"") + key + "\" is not a number");
    return entry_[key].is_number() ? entry_[key].get<double>() : fallback;
  }

  // Returns exactly `count` numbers even after a fault, then all zeros, so callers can index the
  // result without a check.
  std::vector<double> numbers(const Json& value, size_t count, const std::string& what) {
    std::vector<double> out;
    if (!value.is_array() || value.size() != count ||
        !std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); })) {
      fault(what + " is not a list of " + std::to_string(count) + " numbers");
      return std::vector<double>(count, 0);
    }
    for (const Json& v : value) out.push_back(v.get<double>());
    return out;
  }

  std::optional<ArtColor> color(const Json& value, const std::string& what) {
    unsigned rgba = 0;
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    // Signed, so that an empty text gives -1 and is refused before its first character is looked
    // at. A value that is no string is read as empty and ends the same way.
    int digits = static_cast<int>(text.size()) - 1;
    if ((digits != 6 && digits != 8) || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos ||
        std::sscanf(text.c_str() + 1, "%x", &rgba) != 1) {
      fault(what + " is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return std::nullopt;
    }
    // Six digits get an opaque alpha, so both forms unpack alike: "#ff8000" becomes ff8000ff, that
    // is red 1, green about 0.5, blue 0 and alpha 1.
    if (digits == 6) rgba = (rgba << 8) | 0xFF;
    return ArtColor{((rgba >> 24) & 255) / 255.0, ((rgba >> 16) & 255) / 255.0, ((rgba >> 8) & 255) / 255.0,
                    (rgba & 255) / 255.0};
  }

  // An absent key is no fault here: it means no such colour, which is how a button goes without
  // border or glow.
  std::optional<ArtColor> color(const char* key) {
    if (!has(key)) return std::nullopt;
    return color(entry_[key], std::string("\"") + key + "\"");
  }

  // The entry is const, so looking up an absent key is undefined behaviour. Check has() first.
  const Json& operator[](const char* key) const { return entry_[key]; }

 private:
  const Json& entry_;
  std::string name_;
  std::vector<std::string>* faults_;
};

void read_shapes(EntryReader& in, ArtImage& image);

void read_button(EntryReader& in, ArtImage& image) {
  if (!in.has("caps")) in.fault("a button needs its \"caps\"");
  const std::vector<double> caps = in.numbers(in.has("caps") ? in["caps"] : Json(), 4, "\"caps\"");
  std::copy(caps.begin(), caps.end(), image.caps);
  // Caps 1 and 3 lie across and caps 0 and 2 lie along the height, with one point between them to
  // stretch. Caps of 10, 12, 10, 12 give at least 25 x 21.
  image.width = image.caps[1] + image.caps[3] + 1;
  image.height = image.caps[0] + image.caps[2] + 1;
  if (in.has("size")) {
    const std::vector<double> size = in.numbers(in["size"], 2, "\"size\"");
    if (size[0] < image.width || size[1] < image.height) in.fault("\"size\" is smaller than the caps + 1");
    // The larger value is kept even after the fault, so the size never drops below what the caps
    // need.
    image.width = std::max(image.width, size[0]);
    image.height = std::max(image.height, size[1]);
  }
  if (in.has("shapes")) read_shapes(in, image);
  image.radius = in.number("radius", 0);
  // A list of two colours is a gradient from top to bottom. Anything else is read as one colour
  // for both ends, so a list of another length is reported as a bad colour.
  if (in.has("fill") && in["fill"].is_array() && in["fill"].size() == 2) {
    image.fill_top = in.color(in["fill"][0], "\"fill\"").value_or(ArtColor{});
    image.fill_bottom = in.color(in["fill"][1], "\"fill\"").value_or(ArtColor{});
  } else {
    image.fill_top = image.fill_bottom = in.color("fill").value_or(ArtColor{});
  }
  image.border = in.color("border");
  image.border_width = in.number("border_width", 1);
  image.gloss = in.number("gloss", 0);
  image.inset = in.has("inset") && in["inset"].is_boolean() && in["inset"].get<bool>();
  image.glow = in.color("glow");
  image.margin = in.number("margin", 0);
  image.opacity = in.number("opacity", 1);
  // The stretching middle must show straight edges only; a direction drawn at its size stretches not.
  const bool fixedHeight = in.has("size") && image.caps[0] == 0 && image.caps[2] == 0;
  const bool fixedWidth = in.has("size") && image.caps[1] == 0 && image.caps[3] == 0;
  for (int side = 0; side < 4; ++side) {
    const double cap = image.caps[side];
    if ((side % 2 == 0 && fixedHeight) || (side % 2 == 1 && fixedWidth)) continue;
    // The corner may just fill the cap: margin 2 and radius 8 pass with a cap of 10 and fail with
    // 9. Even sides are skipped for a fixed height, odd ones for a fixed width, and the first
    // failing side ends the check.
    if (image.margin + image.radius > cap) {
      in.fault("the rounded corners (margin + radius " + std::to_string(image.margin + image.radius) +
               ") reach past a cap of " + std::to_string(cap));
      break;
    }
  }
}

// A missing size is passed on as null, which numbers() reports and turns into 0 x 0; the minimum
// check then adds a second fault.
void read_size(EntryReader& in, ArtImage& image) {
  const std::vector<double> size = in.numbers(in.has("size") ? in["size"] : Json(), 2, "\"size\"");
  image.width = size[0];
  image.height = size[1];
  if (image.width < 1 || image.height < 1) in.fault("\"size\" must be at least 1 x 1");
}

// The caller has made sure that "text" exists. Font and size are optional and keep the shape's
// defaults when absent, but the anchor "at" is required, as add_text indexes both its numbers.
void read_text(EntryReader& in, const Json& item, const std::string& what, ArtShape& shape) {
  if (!item["text"].is_string() || item["text"].get<std::string>().empty()) {
    in.fault(what + " \"text\" is not a word");
    return;
  }
  shape.text = item["text"].get<std::string>();
  if (item.contains("font")) {
    if (item["font"].is_string()) {
      shape.font = item["font"].get<std::string>();
    } else {
      in.fault(what + " \"font\" is not a family name");
    }
  }
  if (item.contains("size")) {
    if (item["size"].is_number() && item["size"].get<double>() > 0) {
      shape.size = item["size"].get<double>();
    } else {
      in.fault(what + " \"size\" is not a positive number");
    }
  }
  shape.bold = item.value("bold", false);
  shape.italic = item.value("italic", false);
  shape.at = in.numbers(item.contains("at") ? item["at"] : Json(), 2, what + " \"at\"");
}

void read_glyph(EntryReader& in, ArtImage& image) {
  read_size(in, image);
  read_shapes(in, image);
}

// Serves glyphs, which must have shapes, and buttons, which call it only when the key is there.
void read_shapes(EntryReader& in, ArtImage& image) {
  if (!in.has("shapes") || !in["shapes"].is_array() || in["shapes"].empty()) {
    in.fault("a " + image.draw + " needs \"shapes\"");
    return;
  }
  for (const Json& item : in["shapes"]) {
    ArtShape shape;
    // Shapes are numbered from 0 in faults, while art_read_list numbers entries from 1.
    const std::string what = "shape " + std::to_string(image.shapes.size());
    if (!item.is_object()) {
      in.fault(what + " is not an object");
      continue;
    }
    // The first known key decides the kind, in the order draw_shapes tests them, so a shape with
    // both a circle and a rect is a circle.
    if (item.contains("path") && item["path"].is_string()) {
      std::string error;
      std::optional<std::vector<ArtPathOp>> ops = art_parse_path(item["path"].get<std::string>(), &error);
      if (ops) {
        shape.path = std::move(*ops);
      } else {
        in.fault(what + " \"path\": " + error);
      }
    } else if (item.contains("circle")) {
      shape.circle = in.numbers(item["circle"], 3, what + " \"circle\"");
    } else if (item.contains("rect")) {
      // Left, top, width, height and corner radius, as draw_shapes passes them on.
      shape.rect = in.numbers(item["rect"], 5, what + " \"rect\"");
    } else if (item.contains("text")) {
      read_text(in, item, what, shape);
    } else {
      in.fault(what + " has no \"path\", \"circle\", \"rect\" or \"text\"");
    }
    if (item.contains("fill")) shape.fill = in.color(item["fill"], what + " \"fill\"");
    if (item.contains("stroke")) shape.stroke = in.color(item["stroke"], what + " \"stroke\"");
    if (item.contains("width") && item["width"].is_number()) shape.width = item["width"].get<double>();
    // A colour that failed to parse also counts as absent, so a shape whose only colour is bad
    // gets two faults.
    if (!shape.fill && !shape.stroke) in.fault(what + " is neither filled nor stroked");
    image.shapes.push_back(std::move(shape));
  }
}

void read_background(EntryReader& in, ArtImage& image) {
  read_size(in, image);
  if (!in.has("stops") || !in["stops"].is_array() || in["stops"].empty()) {
    in.fault("a background needs \"stops\"");
  } else {
    for (const Json& stop : in["stops"]) {
      if (!stop.is_array() || stop.size() != 2 || !stop[0].is_number()) {
        in.fault("a stop is not [offset, colour]");
        continue;
      }
      // A stop with a bad colour is still added, with the default colour; the fault already dooms
      // the list.
      image.stops.push_back(
          {stop[0].get<double>(), in.color(stop[1], "a stop's colour").value_or(ArtColor{})});
    }
  }
  if (in.has("direction"))
    image.direction = in["direction"].is_string() ? in["direction"].get<std::string>() : "";
  // This also covers a direction that is not a string, which was turned into an empty one above.
  // draw_background would take an unknown word as "down".
  if (image.direction != "down" && image.direction != "right" && image.direction != "radial")
    in.fault("\"direction\" is not \"down\", \"right\" or \"radial\"");
  image.noise = in.number("noise", 0);
  image.noise_cell = in.number("noise_cell", 1);
  if (image.noise_cell < 1) in.fault("\"noise_cell\" is below 1");
  image.seed = static_cast<unsigned>(in.number("seed", 1));
}

// The name becomes a file name, so this set keeps out dots and path separators. The cast matters
// because isalnum is undefined for negative char values.
bool valid_name(const std::string& name) {
  return !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

}  // namespace

std::optional<std::vector<ArtImage>> art_read_list(const std::string& text,
                                                   std::vector<std::string>* faults) {
  // The caller's vector may already hold faults; only those added from here on refuse the list.
  const size_t faults_before = faults->size();
  const Json list = Json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_object() || !list.contains("images") || !list["images"].is_array()) {
    faults->push_back("the list is not {\"images\": [...]}");
    return std::nullopt;
  }
  std::vector<ArtImage> images;
  // Holds entries after their "like" was resolved, so likeness chains: if b is like a and c is
  // like b, c gets a's fields too. Only earlier entries can be named, which rules out cycles.
  std::map<std::string, Json> earlier;
  int index = 0;
  for (const Json& item : list["images"]) {
    ++index;
    const std::string name = item.is_object() && item.contains("name") && item["name"].is_string()
                                 ? item["name"].get<std::string>()
                                 : "";
    if (!valid_name(name)) {
      faults->push_back("entry " + std::to_string(index) + ": \"name\" must be 1 to 63 letters, digits or _");
      continue;
    }
    if (earlier.count(name)) {
      faults->push_back(name + ": named twice");
      continue;
    }
    Json entry = item;
    if (item.contains("like")) {
      const std::string like = item["like"].is_string() ? item["like"].get<std::string>() : "";
      auto found = earlier.find(like);
      if (found == earlier.end()) {
        faults->push_back(name + ": \"like\" names no earlier entry");
        continue;
      }
      entry = found->second;
      // The entry's own keys, its name among them, replace the inherited ones whole: a new
      // "shapes" list takes the place of the old one and is not merged with it.
      entry.update(item);
      entry.erase("like");
    }
    // Stored before its fields are checked, so a fault in this entry does not also make later ones
    // fail at "like".
    earlier[name] = entry;
    EntryReader in(entry, name, faults);
    ArtImage image;
    image.name = name;
    image.draw = entry.contains("draw") && entry["draw"].is_string() ? entry["draw"].get<std::string>() : "";
    if (entry.contains("format"))
      image.format = entry["format"].is_string() ? entry["format"].get<std::string>() : "";
    // The word serves as the file extension and chooses the encoder in art_write, which would
    // write PNG data for anything but "jpg".
    if (image.format != "png" && image.format != "jpg") in.fault("\"format\" is not \"png\" or \"jpg\"");
    if (image.draw == "button") {
      read_button(in, image);
    } else if (image.draw == "glyph") {
      read_glyph(in, image);
    } else if (image.draw == "background") {
      read_background(in, image);
    } else if (image.draw == "flag") {
      read_size(in, image);
      if (!flag_code(name)) in.fault("a flag's name is a two-letter lower-case country code");
    } else {
      in.fault("\"draw\" is not \"button\", \"glyph\", \"background\" or \"flag\"");
    }
    images.push_back(std::move(image));
  }
  if (faults->size() != faults_before) return std::nullopt;
  return images;
}

std::string art_file_name(const ArtImage& image, int scale) {
  return image.name + (scale == 2 ? "@2x." : ".") + image.format;
}
