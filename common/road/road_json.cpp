/*
 * Turns a JSON dictionary into a Road and back, checking sizes and ranges as it reads. load_any
 * sends a dictionary without a version to the plain JSON reader and the others to the blob reader,
 * where base64 text is decoded, inflated and read field by field under the rules of a Layout.
 * finish_road then fits the limits and builds the derived tables, and only a complete road
 * replaces the caller's. Refusals are logged by reject and passed up as false. Saving writes the
 * current layout alone, so its field order has to stay in step with read_first and read_rest.
 */
#include "common/road/road_json.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/microstl/micro_hash_set.h"
#include "common/utils/codecs.h"
#include "common/utils/little_endian.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The reader's arc tables: fine enough for gates, cars and ghosts placed by distance.
constexpr float kArcTolerance = 0.001f;

// The version the writer produces; later versions are read like it.
constexpr int kCurrentVersion = 9;

// Logs why a dictionary is refused. Always false, so that callers can return it.
__attribute__((format(printf, 1, 2))) bool reject(const char* format, ...) {
  // A longer reason is cut to 255 characters, since vsnprintf stops at the buffer's size and still
  // terminates the text.
  char reason[256];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  LOG("road dictionary refused: %s", reason);
  return false;
}

// Refuses NaN and infinity as well as values too far out. The argument is a double so that legacy
// numbers are checked before they are narrowed to float.
bool valid_coordinate(double v) { return std::isfinite(v) && std::fabs(v) <= kRoadMaxCoordinate; }

// Both comparisons are false for NaN, so it counts as out of range here and in valid_level.
bool valid_width(double w) { return w >= 0 && w <= kRoadMaxWidth; }
bool valid_level(double l) { return l >= 0 && l <= kRoadMaxLevel; }

// Reads the fields of one inflated blob in order; every read checks that the blob holds it.
class BlobReader {
 public:
  // The reader keeps pointers to the blob's bytes and to the name without copying them, so both
  // must outlive it.
  BlobReader(const ByteBuffer& blob, const char* name)
      : data_(blob.data), length_(uint32_t(blob.length)), name_(name) {}

  // The number reads return false, with the reason logged, when the blob is too short, and then
  // leave *out as it was. An index of -1 means that the field has no number to show in the log.
  bool u8(uint8_t* out, const char* field, int index = -1) {
    const uint8_t* at = take(1, field, index);
    if (at) *out = at[0];
    return at != nullptr;
  }

  bool u32(uint32_t* out, const char* field, int index = -1) {
    const uint8_t* at = take(4, field, index);
    if (at) *out = utils_read_le32(at);
    return at != nullptr;
  }

  bool i32(int32_t* out, const char* field, int index = -1) {
    uint32_t bits;
    if (!u32(&bits, field, index)) return false;
    *out = int32_t(bits);
    return true;
  }

  bool f32(float* out, const char* field, int index = -1) {
    uint32_t bits;
    if (!u32(&bits, field, index)) return false;
    // Copying the bits converts nothing, so NaN and infinity come through and have to be caught by
    // whoever uses the value.
    std::memcpy(out, &bits, sizeof bits);
    return true;
  }

  // A count of records of `record_size` bytes that must all fit in what is left of the blob.
  bool count(uint32_t* out, uint32_t record_size, const char* field) {
    if (!u32(out, field)) return false;
    // The product is taken in 64 bits because it could wrap in 32: 0x20000001 records of 8 bytes
    // would come out as 8 bytes and pass. Once this test holds, loops over fixed-size records need
    // not check each read.
    if (uint64_t(*out) * record_size > length_ - offset_) {
      return reject("%s blob: %s of %u reaches past its end", name_, field, *out);
    }
    return true;
  }

  bool skip(uint32_t bytes, const char* field) { return take(bytes, field, -1) != nullptr; }

  // A u32 length of at most kRoadNameMax and that many bytes, copied with a terminating 0.
  bool name(char (&out)[kRoadNameMax + 1], const char* field, int index) {
    uint32_t length;
    if (!u32(&length, field, index)) return false;
    // Checked before the copy, because out has room for kRoadNameMax bytes and the terminator.
    if (length > kRoadNameMax)
      return reject("%s blob: %s of segment %d is %u bytes long", name_, field, index, length);
    const uint8_t* at = take(length, field, index);
    if (!at) return false;
    std::memcpy(out, at, length);
    out[length] = 0;
    return true;
  }

 private:
  // Every read ends up here. offset_ never passes length_, so the subtraction cannot wrap, whereas
  // offset_ + size could for a huge size. A failed take leaves the offset where it was.
  const uint8_t* take(uint32_t size, const char* field, int index) {
    if (size > length_ - offset_) {
      if (index >= 0)
        reject("%s blob ends before %s %d", name_, field, index);
      else
        reject("%s blob ends before %s", name_, field);
      return nullptr;
    }
    const uint8_t* at = data_ + offset_;
    offset_ += size;
    return at;
  }

  const uint8_t* data_;
  uint32_t length_;
  uint32_t offset_ = 0;
  const char* name_;
};

// Builds a blob in a growable buffer, little-endian.
class BlobWriter {
 public:
  void u8(uint8_t v) { byte_buffer_append(buffer_, &v, 1); }
  void u32(uint32_t v) { utils_append_le32(buffer_, v); }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void name(const char* text) {
    // The cap matches the longest name BlobReader::name accepts. The terminator is not stored, as
    // the length goes in front.
    uint32_t length = uint32_t(strnlen(text, kRoadNameMax));
    u32(length);
    byte_buffer_append(buffer_, text, int32_t(length));
  }
  // Deflated (level 9) and base64-encoded.
  std::string packed() const { return utils_base64_encode(utils_deflate_buffer(buffer_)); }

 private:
  ByteBuffer buffer_;
};

// The bytes of a blob key: base64 text of a zlib or gzip stream.
std::optional<ByteBuffer> decode_blob(const Json& text, const char* key) {
  std::optional<ByteBuffer> blob;
  if (!text.is_string()) {
    reject("\"%s\" is not text", key);
    return blob;
  }
  std::optional<ByteBuffer> packed = utils_base64_decode(text.get_ref<const std::string&>().c_str());
  if (!packed) {
    reject("\"%s\" is not base64 text", key);
    return blob;
  }
  // The inflated size is limited because a short compressed text can expand to a very large one.
  blob = utils_inflate_buffer(*packed, 0, kRoadMaxBlobBytes);
  if (!blob) reject("\"%s\" does not inflate", key);
  return blob;
}

// How a version lays out its blobs.
struct Layout {
  // Runs from 1 to kCurrentVersion, as load_any folds later numbers into the current one.
  int version;

  // As an example of the rules together, a main road of version 4 has the secondary byte,
  // checkpoints and road types in its first blob and no minimap list, while each segment in its
  // rest blob starts with a bridge byte and a skipped byte.
  bool secondary_byte() const { return version >= 3; }
  bool skipped_list() const { return version == 7; }
  bool minimap_list() const { return version >= 5; }
  bool checkpoints_in_first() const { return version >= 2; }
  bool road_types_in_first() const { return version >= 2; }
  bool bridge_byte() const { return version >= 4; }
  bool skipped_byte() const { return version == 4 || version == 5; }
  // Secondary roads keep their road types in the rest blob, before the width.
  bool secondary_road_type_in_rest() const { return version >= 3; }
  // Version 1 keeps every road type in the rest blob, after the width.
  bool road_type_after_width() const { return version == 1; }
};

// Segments lie between neighbouring points, so 5 points give 4. The test keeps an empty road from
// wrapping to a huge unsigned count.
uint32_t segment_count(uint32_t points) { return points >= 2 ? points - 1 : 0; }

bool read_points(BlobReader& in, Road* road) {
  uint32_t n;
  // A point is two floats, 8 bytes. With the count checked against the blob, the reads below
  // cannot fail and their results are ignored.
  if (!in.count(&n, 8, "point count")) return false;
  if (n > kRoadMaxPoints) return reject("%u points, more than %u", n, kRoadMaxPoints);
  road->points.reserve_exact(n);
  for (uint32_t i = 0; i < n; ++i) {
    float x, y;
    in.f32(&x, "point", int(i));
    in.f32(&y, "point", int(i));
    if (!valid_coordinate(x) || !valid_coordinate(y))
      return reject("point %u (%g, %g) out of range", i, x, y);
    road->points.append(SplinePoint{{0, 0}, {x, y}, {0, 0}, 0});
  }
  return true;
}

// Without a set to fill, the entries are still read so that the offset lands on the next field;
// this is how the extra list of version 7 is passed over.
bool read_index_list(BlobReader& in, const char* field, MicroHashSet* into) {
  uint32_t count;
  if (!in.count(&count, 4, field)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0;
    in.u32(&index, field, int(i));
    // Larger values would not fit the set's int32_t and are dropped. Other indices past the last
    // point do no harm, as read_first only asks the set about existing points.
    if (into && index <= INT32_MAX) into->insert(int32_t(index));
  }
  return true;
}

bool read_checkpoints(BlobReader& in, Road* road) {
  uint32_t count;
  if (!in.count(&count, 4, "checkpoint count")) return false;
  if (count > kRoadMaxCheckpoints) return reject("%u checkpoints, more than %u", count, kRoadMaxCheckpoints);
  road->checkpoints.reserve_exact(count);
  for (uint32_t i = 0; i < count; ++i) {
    // The value is not range-checked here; road_fit_limits later drops checkpoints that are NaN or
    // off the road.
    float t = 0;
    in.f32(&t, "checkpoint", int(i));
    road->checkpoints.append(t);
  }
  return true;
}

// Gates are taken as stored, and finish_road later turns one that is off the road into -1.
bool read_gates(BlobReader& in, Road* road) {
  return in.f32(&road->start, "start") && in.f32(&road->finish, "finish");
}

bool read_minimap(BlobReader& in, Road* road) {
  uint32_t count;
  if (!in.count(&count, 4, "minimap count")) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0;
    in.u32(&index, "minimap segment", int(i));
    // The segments must already be reserved, since the index is tested against their number. A
    // repeated index just sets the flag again.
    if (index >= road->segments.size) return reject("minimap segment %u is not a segment of the road", index);
    road->segments[index].minimap = 1;
  }
  return true;
}

// Statement order is byte order here. The points come early because their number decides how many
// segments exist for the minimap list and the road types.
bool read_first(const Layout& layout, BlobReader& in, Road* road) {
  uint8_t secondary = 0;
  if (layout.secondary_byte() && !in.u8(&secondary, "secondary flag")) return false;
  // Before version 3 no byte is read and the road is a main road, as it is for any stored value
  // but 1.
  road->secondary = secondary == 1 ? 1 : 0;
  if (!read_points(in, road)) return false;
  MicroHashSet straight(scratch_allocator);
  if (!read_index_list(in, "straight count", &straight)) return false;
  if (layout.skipped_list() && !read_index_list(in, "skipped count", nullptr)) return false;

  // The flags go onto the points before calchandles runs, the same order as in load_legacy.
  for (uint32_t i = 0; i < road->points.size; ++i) road->points[i].straight = straight.contains(int32_t(i));
  road->calchandles();
  uint32_t segments = segment_count(road->points.size);
  road_reserve_segments(road, segments);

  bool main = !road->secondary;
  // A secondary road stores no gates, checkpoints or road types in this blob; reading them anyway
  // would shift the fields that follow.
  if (main && !read_gates(in, road)) return false;
  if (main && layout.checkpoints_in_first() && !read_checkpoints(in, road)) return false;
  if (layout.minimap_list()) {
    if (!read_minimap(in, road)) return false;
  } else if (main) {
    // Versions 1 to 4 have no minimap list, so a main road gets all its segments flagged.
    for (RoadSegment& segment : road->segments) segment.minimap = 1;
  }
  if (main && layout.road_types_in_first()) {
    for (uint32_t i = 0; i < segments; ++i) {
      if (!in.name(road->segments[i].road_type, "road type", int(i))) return false;
    }
  }
  return true;
}

// Reads one segment's record. The names vary in length, so a record can only be found by reading
// those before it, and one wrong step misplaces everything after it.
bool read_segment_rest(const Layout& layout, BlobReader& in, bool secondary, int i, RoadSegment* segment) {
  if (layout.bridge_byte()) {
    uint8_t bridge;
    if (!in.u8(&bridge, "bridge flag", i)) return false;
    segment->bridge = bridge == 1 ? 1 : 0;
  }
  // Versions 4 and 5 carry one more byte here, stepped over to reach the next field.
  if (layout.skipped_byte() && !in.skip(1, "second lead byte")) return false;
  if (secondary && layout.secondary_road_type_in_rest() && !in.name(segment->road_type, "road type", i))
    return false;
  int32_t width;
  if (!in.i32(&width, "width", i)) return false;
  if (!valid_width(width)) return reject("segment %d width %d out of range", i, width);
  segment->width = width;
  if (layout.road_type_after_width() && !in.name(segment->road_type, "road type", i)) return false;
  if (!in.name(segment->left_border, "left border", i) ||
      !in.name(segment->right_border, "right border", i) || !in.name(segment->left_side, "left side", i) ||
      !in.name(segment->right_side, "right side", i)) {
    return false;
  }
  // Versions before 8 enter neither branch, and the segment keeps the level it was reserved with.
  if (layout.version == 8) {
    float height;
    if (!in.f32(&height, "hill height", i)) return false;
    // Version 8 stores a height, and a level is 0.5 high, so doubling gives the level: 1.5 becomes
    // 3, and 1.7 becomes 3.4, cut to 3. The range is checked before the cast, which is undefined
    // for values an int32_t cannot hold.
    float doubled = 2.0f * height;
    if (!std::isfinite(doubled) || !valid_level(std::trunc(doubled))) {
      return reject("segment %d hill height %g out of range", i, height);
    }
    segment->level = int32_t(doubled);
  } else if (layout.version >= kCurrentVersion) {
    int32_t level;
    if (!in.i32(&level, "level", i)) return false;
    if (!valid_level(level)) return reject("segment %d level %d out of range", i, level);
    segment->level = level;
  }
  return true;
}

// The number of records is not stored in this blob but follows from the points, so read_first must
// have run. Bytes after the last record are not looked at.
bool read_rest(const Layout& layout, BlobReader& in, Road* road) {
  uint32_t segments = road->segments.size;
  if (layout.version == 1 && !read_checkpoints(in, road)) return false;
  for (uint32_t i = 0; i < segments; ++i) {
    if (!read_segment_rest(layout, in, road->secondary, int(i), &road->segments[i])) return false;
  }
  return true;
}

bool load_versioned(const Json& dictionary, int version, Road* road) {
  Layout layout{version};
  // Version 1 uses the key under which the unversioned form has a plain array; the version key
  // tells the two apart.
  const char* first_key = version == 1 ? "pts" : "first";
  auto first_text = dictionary.find(first_key);
  if (first_text == dictionary.end()) return reject("\"%s\" is missing", first_key);
  std::optional<ByteBuffer> first = decode_blob(*first_text, first_key);
  if (!first) return false;
  BlobReader first_in(*first, "first");
  if (!read_first(layout, first_in, road)) return false;

  auto rest_text = dictionary.find("rest");
  // A missing rest blob is no error: the segments keep their reserved values, apart from what
  // read_first has set.
  if (rest_text == dictionary.end()) return true;
  std::optional<ByteBuffer> rest = decode_blob(*rest_text, "rest");
  if (!rest) return false;
  BlobReader rest_in(*rest, "rest");
  return read_rest(layout, rest_in, road);
}

// Legacy values are plain JSON; each must have the kind the form gives it.
bool legacy_number(const Json& value, const char* what, int index, double* out) {
  if (!value.is_number()) return reject("legacy %s %d is not a number", what, index);
  *out = value.get<double>();
  return true;
}

bool legacy_name(const Json& value, int segment, char (&out)[kRoadNameMax + 1]) {
  if (!value.is_string()) return reject("legacy surface name of segment %d is not text", segment);
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() > kRoadNameMax)
    return reject("legacy surface name of segment %d is %zu bytes long", segment, text.size());
  // The extra byte is the terminating 0 of c_str, which fits because the text has at most
  // kRoadNameMax bytes.
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

bool legacy_points(const Json& dictionary, Road* road) {
  auto pts = dictionary.find("pts");
  // A missing key gives a road without points, which road_load_json accepts and
  // road_load_main_json refuses.
  if (pts == dictionary.end()) return true;
  if (!pts->is_array()) return reject("legacy \"pts\" is not an array");
  if (pts->size() > kRoadMaxPoints) return reject("%zu points, more than %u", pts->size(), kRoadMaxPoints);
  road->points.reserve_exact(uint32_t(pts->size()));
  for (const Json& point : *pts) {
    int i = int(road->points.size);
    if (!point.is_array() || point.size() < 2) return reject("legacy point %d is not a pair of numbers", i);
    double x = 0, y = 0;
    if (!legacy_number(point[0], "point", i, &x) || !legacy_number(point[1], "point", i, &y)) return false;
    if (!valid_coordinate(x) || !valid_coordinate(y))
      return reject("point %d (%g, %g) out of range", i, x, y);
    road->points.append(SplinePoint{{0, 0}, {float(x), float(y)}, {0, 0}, 0});
  }
  return true;
}

bool legacy_straight(const Json& dictionary, Road* road) {
  auto straight = dictionary.find("straight");
  if (straight == dictionary.end()) return true;
  if (!straight->is_array()) return reject("legacy \"straight\" is not an array");
  int i = 0;
  for (const Json& entry : *straight) {
    double index = 0;
    if (!legacy_number(entry, "straight index", i++, &index)) return false;
    // The range is tested on the double, so a negative or huge index never reaches the cast.
    // Indices off the road are skipped rather than refused, and a fraction is cut: 2.7 marks point
    // 2.
    if (index >= 0 && index < double(road->points.size)) road->points[uint32_t(index)].straight = 1;
  }
  return true;
}

// A fraction of the road (0 to 1) as a road parameter; 0 when the key is missing. A fraction off the
// road gives a parameter off it, which road_fit_limits then treats as any gate off the road.
bool legacy_fraction(const Json& value, const char* what, int index, uint32_t segments, float* out) {
  // With 8 segments, a fraction of 0.25 becomes the parameter 2.
  double fraction = 0;
  if (!legacy_number(value, what, index, &fraction)) return false;
  *out = float(fraction * segments);
  return true;
}

bool legacy_gates(const Json& dictionary, Road* road, uint32_t segments) {
  auto start = dictionary.find("start");
  if (start != dictionary.end() && !legacy_fraction(*start, "start", 0, segments, &road->start)) return false;
  auto finish = dictionary.find("finish");
  if (finish != dictionary.end() && !legacy_fraction(*finish, "finish", 0, segments, &road->finish))
    return false;
  auto check = dictionary.find("check");
  if (check == dictionary.end()) return true;
  if (!check->is_array()) return reject("legacy \"check\" is not an array");
  if (check->size() > kRoadMaxCheckpoints)
    return reject("%zu checkpoints, more than %u", check->size(), kRoadMaxCheckpoints);
  road->checkpoints.reserve_exact(uint32_t(check->size()));
  for (const Json& entry : *check) {
    float t = 0;
    if (!legacy_fraction(entry, "checkpoint", int(road->checkpoints.size), segments, &t)) return false;
    road->checkpoints.append(t);
  }
  return true;
}

bool legacy_widths(const Json& dictionary, Road* road) {
  uint32_t segments = road->segments.size;
  auto width = dictionary.find("width");
  // Documents of this form without widths had roads of width 0.
  if (width == dictionary.end()) {
    for (RoadSegment& segment : road->segments) segment.width = 0;
    return true;
  }
  if (width->is_number()) {
    double w = width->get<double>();
    if (!valid_width(w)) return reject("legacy width %g out of range", w);
    // One number serves every segment, its fraction cut: 12.8 becomes 12.
    for (RoadSegment& segment : road->segments) segment.width = int32_t(w);
    return true;
  }
  if (!width->is_array()) return reject("legacy \"width\" is neither a number nor an array");
  // A longer array is accepted and its tail ignored; a shorter one would be indexed past its end
  // below.
  if (width->size() < segments)
    return reject("legacy \"width\" has %zu entries for %u segments", width->size(), segments);
  for (uint32_t i = 0; i < segments; ++i) {
    double w = 0;
    if (!legacy_number((*width)[i], "width", int(i), &w)) return false;
    if (!valid_width(w)) return reject("segment %u width %g out of range", i, w);
    road->segments[i].width = int32_t(w);
  }
  return true;
}

bool legacy_surfaces(const Json& dictionary, Road* road) {
  uint32_t segments = road->segments.size;
  auto surface = dictionary.find("surface");
  if (surface == dictionary.end()) return true;
  if (!surface->is_array()) return reject("legacy \"surface\" is not an array");
  if (surface->size() < segments)
    return reject("legacy \"surface\" has %zu entries for %u segments", surface->size(), segments);
  for (uint32_t i = 0; i < segments; ++i) {
    const Json& names = (*surface)[i];
    int s = int(i);
    if (!names.is_array() || names.size() < 3)
      return reject("legacy surface of segment %d has fewer than 3 names", s);
    RoadSegment& segment = road->segments[i];
    if (!legacy_name(names[0], s, segment.road_type) || !legacy_name(names[1], s, segment.left_border) ||
        !legacy_name(names[2], s, segment.right_border)) {
      return false;
    }
    // The side names count only as a pair: with three or four entries, both sides keep their
    // reserved values.
    if (names.size() >= 5 &&
        (!legacy_name(names[3], s, segment.left_side) || !legacy_name(names[4], s, segment.right_side))) {
      return false;
    }
  }
  return true;
}

// The unversioned form: a main road with every segment on the minimap, no bridges, level 0.
bool load_legacy(const Json& dictionary, Road* road) {
  // Points come first because the straight indices are tested against their number. The segments
  // in turn must exist before the gates, widths and surfaces, which are scaled by or matched to
  // their count.
  if (!legacy_points(dictionary, road) || !legacy_straight(dictionary, road)) return false;
  road->calchandles();
  uint32_t segments = segment_count(road->points.size);
  road_reserve_segments(road, segments);
  for (RoadSegment& segment : road->segments) segment.minimap = 1;
  return legacy_gates(dictionary, road, segments) && legacy_widths(dictionary, road) &&
         legacy_surfaces(dictionary, road);
}

// Builds the arc tables at the tolerance up to the first segment whose table passes
// kRoadMaxArcEntries in total, so an attempt costs no more than the budget. Returns the number of
// segments built.
uint32_t build_arctables_within_budget(Road* road, float tolerance) {
  uint64_t entries = 0;
  for (uint32_t i = 0; i < road->segments.size; ++i) {
    road->buildarctable(i, tolerance, 0);
    entries += road->arctables[i].size;
    // The segment that crosses the budget is not counted, so i is the number that fit, possibly 0.
    if (entries > kRoadMaxArcEntries) return i;
  }
  return road->segments.size;
}

// Gates within the limits, checkpoints in driving order, outlines, arc tables (coarser where the
// budget needs it) and lengths.
void finish_road(Road* road) {
  // Has to come before the sort: it drops NaN checkpoints, which have no valid order under < and
  // would break std::sort.
  road_fit_limits(road);
  std::sort(road->checkpoints.begin(), road->checkpoints.end());
  // A road driven towards lower parameters meets its checkpoints in descending order: with start 8
  // and finish 2, checkpoints 4 and 6 become 6 and 4.
  if (road->finish < road->start) std::reverse(road->checkpoints.begin(), road->checkpoints.end());
  uint32_t segments = road->segments.size;
  road_update_borders(road, 0, int32_t(segments));
  road_reserve_arctables(road, segments);
  // A table's entries fall with the square root of the tolerance: the part of the road that fit
  // tells how much coarser the next attempt must be. An infinite tolerance gives three entries a
  // segment, which always fit.
  float tolerance = kArcTolerance;
  // Each attempt starts again at the first segment. If 249 of 1000 segments fit, short_by is 1000
  // / 250 = 4 and the tolerance grows 16 times. The + 1 avoids dividing by zero when not even the
  // first segment fits, and the factor of at least 4 keeps attempts few when the budget is only
  // just missed. A road without segments skips the loop.
  for (uint32_t built; (built = build_arctables_within_budget(road, tolerance)) < segments;) {
    float short_by = float(segments) / float(built + 1);
    tolerance *= std::max(4.0f, short_by * short_by);
  }
  if (tolerance != kArcTolerance) {
    LOG("road: arc tables need more than %u entries at tolerance %g, read at %g", kRoadMaxArcEntries,
        double(kArcTolerance), double(tolerance));
  }
  road->calclengths();
}

bool load_any(const Json& dictionary, Road* road) {
  if (!dictionary.is_object()) return reject("not a dictionary");
  auto version = dictionary.find("version");
  if (version == dictionary.end()) return load_legacy(dictionary, road);
  if (!version->is_number()) return reject("\"version\" is not a number");
  double number = version->get<double>();
  if (!(number >= 1)) return reject("version %g", number);
  // Comparing before the cast keeps a huge number from being converted to int. Version 12 is read
  // as 9, and 2.5 as 2.
  return load_versioned(dictionary, number >= kCurrentVersion ? kCurrentVersion : int(number), road);
}

template <typename T>
T clamped_logged(T value, T lo, T hi, const char* what, uint32_t segment) {
  // The log prints both values with %d, so T has to be int or a type passed like it.
  T fitted = std::clamp(value, lo, hi);
  if (fitted != value) LOG("road segment %u: %s %d out of range, saved as %d", segment, what, value, fitted);
  return fitted;
}

void fit_gate(float* t, const char* what, uint32_t segments) {
  if (*t == 0) *t = 0;  // -0 is the same place; saved as +0
  // NaN does not fit either, so it also ends as -1, the value for no gate.
  if (road_gate_fits(*t, segments)) return;
  LOG("road: %s at %g is off the road of %u segments, none", what, *t, segments);
  *t = -1;
}

}  // namespace

bool road_gate_fits(float t, uint32_t segments) {
  // -1 stands for no gate and fits any road. Otherwise both ends of the road are included: with 4
  // segments, 4.0 fits and 4.01 does not.
  return t == -1 || (std::isfinite(t) && t >= 0 && t <= float(segments));
}

void road_fit_limits(Road* road) {
  uint32_t segments = road->segments.size;
  fit_gate(&road->start, "start", segments);
  fit_gate(&road->finish, "finish", segments);
  // The list is compacted in place. kept never passes i, so no unread checkpoint is overwritten
  // and the order is preserved.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < road->checkpoints.size; ++i) {
    float t = road->checkpoints[i];
    // road_gate_fits accepts -1, but a checkpoint that is nowhere has no use, so it is excluded
    // first.
    if (t != -1 && road_gate_fits(t, segments)) {
      road->checkpoints[kept++] = t == 0 ? 0.0f : t;
    } else {
      LOG("road: checkpoint %u at %g is off the road of %u segments, dropped", i, t, segments);
    }
  }
  road->checkpoints.resize_exact(kept);
  for (uint32_t i = 0; i < segments; ++i) {
    RoadSegment& s = road->segments[i];
    s.width = clamped_logged(s.width, 0, kRoadMaxWidth, "width", i);
    s.level = clamped_logged(s.level, 0, kRoadMaxLevel, "level", i);
  }
}

bool road_has_course(const Road& road) { return road.points.size >= 2; }

bool road_load_main_json(const Json& dictionary, Road* road) {
  Road loaded;
  if (!road_load_json(dictionary, &loaded)) return false;
  // road_load_json also accepts roads of no points or one, so a main road is tested here, while
  // the caller's road is still untouched.
  if (!road_has_course(loaded)) {
    LOG("road dictionary refused: a main road needs two points, it has %u", loaded.points.size);
    road_destroy(&loaded);
    return false;
  }
  road_destroy(road);
  *road = std::move(loaded);
  return true;
}

bool road_load_json(const Json& dictionary, Road* road) {
  // Reading into a local road leaves the caller's as it was when the dictionary is refused; its
  // old contents are released only after everything has succeeded.
  Road loaded;
  if (!load_any(dictionary, &loaded)) return false;
  finish_road(&loaded);
  road_destroy(road);
  *road = std::move(loaded);
  return true;
}

Json road_save_json(Road* road) {
  // The limits are applied to the caller's road, not to a copy, so saving can change its gates,
  // checkpoints, widths and levels. This also removes NaN before the sort below.
  road_fit_limits(road);
  bool secondary = road->secondary != 0;
  uint32_t segments = road->segments.size;
  BlobWriter first;
  // The fields from here on follow what read_first expects of version 9. A change to their order
  // or size needs a new version and a matching rule in Layout.
  first.u8(secondary ? 1 : 0);
  first.u32(road->points.size);
  for (const SplinePoint& point : road->points) {
    first.f32(point.position.x);
    first.f32(point.position.y);
  }
  MicroHashSet straight(scratch_allocator);
  for (uint32_t i = 0; i < road->points.size; ++i) {
    if (road->points[i].straight) straight.insert(int32_t(i));
  }
  // The indices come out in the set's own order, which does not matter because the reader collects
  // them in a set again.
  first.u32(straight.count);
  for (int32_t index : straight) first.u32(uint32_t(index));
  if (!secondary) {
    // Checkpoints are stored ascending whichever way the road is driven; finish_road puts them in
    // driving order on loading.
    std::sort(road->checkpoints.begin(), road->checkpoints.end());
    first.f32(road->start);
    first.f32(road->finish);
    first.u32(road->checkpoints.size);
    for (float t : road->checkpoints) first.f32(t);
  }
  // The count stands in front of the entries, so the flagged segments are counted first, by the
  // same test as in the loop below.
  uint32_t on_minimap = uint32_t(std::count_if(road->segments.begin(), road->segments.end(),
                                               [](const RoadSegment& s) { return s.minimap != 0; }));
  first.u32(on_minimap);
  for (uint32_t i = 0; i < segments; ++i) {
    if (road->segments[i].minimap) first.u32(i);
  }
  if (!secondary) {
    for (const RoadSegment& segment : road->segments) first.name(segment.road_type);
  }

  BlobWriter rest;
  // Mirrors read_segment_rest at version 9. A secondary road has its road type here, after the
  // bridge byte, because its first blob holds none.
  for (const RoadSegment& segment : road->segments) {
    rest.u8(segment.bridge);
    if (secondary) rest.name(segment.road_type);
    rest.i32(segment.width);
    rest.name(segment.left_border);
    rest.name(segment.right_border);
    rest.name(segment.left_side);
    rest.name(segment.right_side);
    rest.i32(segment.level);
  }

  Json dictionary = Json::object();
  dictionary["version"] = kCurrentVersion;
  dictionary["first"] = first.packed();
  dictionary["rest"] = rest.packed();
  return dictionary;
}
