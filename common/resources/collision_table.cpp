/*
 * Turns the collision JSON into a hash map keyed by model name and answers lookups in it. Each
 * member of the document is built up in a local entry: read_collision sets the shape type and its
 * points or mesh names, read_material and read_numbers add the rest, and the finished entry is
 * moved into the table. Data that does not fit stops the program on the way. The mesh names are
 * malloc copies owned by their entry, which is why the move operations and the destructor are
 * written by hand.
 */
#include "common/resources/collision_table.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "common/utils/files.h"
#include "platform/base/log.h"

StringHashMap<CollisionPhysics, kCollisionNameBytes> collision_table;

namespace {

// The vector holds bare pointers, so the strings are freed one by one before its own storage goes.
void free_mesh_names(MicroVector<char*>& names) {
  for (char* name : names) std::free(name);
  names.destroy();
}

struct NamedValue {
  const char* name;
  uint32_t value;
};

// The types a "collision" text can name. Point lists and mesh lists are missing here because
// read_collision recognises them by the value being an array.
constexpr NamedValue collision_type_names[] = {
    {"rectangle_all", COLLISION_RECTANGLE_ALL},
    {"rectangle", COLLISION_RECTANGLE},
    {"circle", COLLISION_CIRCLE},
    {"trimesh", COLLISION_TRIMESH},
};

constexpr NamedValue material_names[] = {
    {"ground", MATERIAL_GROUND},   {"wood", MATERIAL_WOOD},   {"metal", MATERIAL_METAL},
    {"plastic", MATERIAL_PLASTIC}, {"stone", MATERIAL_STONE}, {"rubber", MATERIAL_RUBBER},
    {"hay", MATERIAL_HAY},         {"tree", MATERIAL_TREE},
};

// Exact, case-sensitive search. Null means unknown, and the caller words the message.
template <size_t N>
const NamedValue* find_named(const NamedValue (&table)[N], const char* name) {
  for (const NamedValue& entry : table) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

// Ties a JSON key to the member it fills, so that one loop can read all the plain numbers.
struct NumberField {
  const char* key;
  float CollisionPhysics::*field;
};

// A new number needs a line here and one in the move assignment below; without the latter it would
// be lost when the entry moves into the table.
constexpr NumberField number_fields[] = {
    {"mass", &CollisionPhysics::mass},
    {"linear_damping", &CollisionPhysics::linear_damping},
    {"angular_damping", &CollisionPhysics::angular_damping},
    {"mass_zshift", &CollisionPhysics::mass_zshift},
    {"wheel_connection_height", &CollisionPhysics::wheel_connection_height},
    {"susp_rest_length", &CollisionPhysics::susp_rest_length},
    {"susp_travel_cm", &CollisionPhysics::susp_travel_cm},
    {"susp_stiffness", &CollisionPhysics::susp_stiffness},
    {"susp_compression", &CollisionPhysics::susp_compression},
    {"susp_force", &CollisionPhysics::susp_force},
    {"susp_damping", &CollisionPhysics::susp_damping},
};

// The kind of a "collision" value for the message: its JSON type, or -1 when the key is absent.
[[noreturn]] void unknown_collision_type(const char* file, const char* model, const rapidjson::Value* value) {
  // The kind is RapidJSON's type number: an unknown name prints 5 (string), an empty array 4, a
  // plain number 6.
  FATAL("%s: unknown collision type (%d) for %s", file, value ? static_cast<int>(value->GetType()) : -1,
        model);
}

void read_points(const char* file, const char* model, const rapidjson::Value& list, CollisionPhysics* entry) {
  entry->type = COLLISION_POINT_LIST;
  for (const rapidjson::Value& point : list.GetArray()) {
    // The order matters: the elements may be indexed only once the value is known to be an array
    // of three.
    if (!point.IsArray() || point.Size() != 3 || !point[0].IsNumber() || !point[1].IsNumber() ||
        !point[2].IsNumber()) {
      FATAL("%s: a collision point of %s is not three numbers", file, model);
    }
    entry->points.append({static_cast<float>(point[0].GetDouble()), static_cast<float>(point[1].GetDouble()),
                          static_cast<float>(point[2].GetDouble())});
  }
}

void read_mesh_names(const char* file, const char* model, const rapidjson::Value& list,
                     CollisionPhysics* entry) {
  entry->type = COLLISION_MESH_LIST;
  for (const rapidjson::Value& name : list.GetArray()) {
    if (!name.IsString()) FATAL("%s: a collision mesh of %s is not a name", file, model);
    // One byte more than the length, so that memcpy brings the terminating NUL along. A copy is
    // needed because the parsed document is gone when the loader returns.
    size_t bytes = name.GetStringLength() + 1;
    char* copy = static_cast<char*>(std::malloc(bytes));
    std::memcpy(copy, name.GetString(), bytes);
    entry->mesh_names.append(copy);
  }
}

void read_collision(const char* file, const char* model, const rapidjson::Value& value,
                    CollisionPhysics* entry) {
  auto member = value.FindMember("collision");
  if (member == value.MemberEnd()) unknown_collision_type(file, model, nullptr);
  const rapidjson::Value& collision = member->value;
  if (collision.IsString()) {
    const NamedValue* type = find_named(collision_type_names, collision.GetString());
    if (!type) unknown_collision_type(file, model, &collision);
    entry->type = type->value;
  } else if (collision.IsArray() && !collision.Empty()) {
    // The first element alone decides how the whole list is read. A mixed list such as [[0, 0, 0],
    // "a"] goes to read_points, which stops at the text.
    if (collision[0].IsArray()) {
      read_points(file, model, collision, entry);
    } else {
      read_mesh_names(file, model, collision, entry);
    }
  } else {
    unknown_collision_type(file, model, &collision);
  }
}

void read_material(const char* file, const char* model, const rapidjson::Value& value,
                   CollisionPhysics* entry) {
  auto member = value.FindMember("material");
  // Unlike the numbers below, the material has no default: an absent one stops the program.
  if (member == value.MemberEnd() || !member->value.IsString()) FATAL("%s: no material for %s", file, model);
  const NamedValue* material = find_named(material_names, member->value.GetString());
  if (!material) FATAL("unknown material type (%s) for %s", member->value.GetString(), model);
  entry->material = static_cast<uint8_t>(material->value);
}

void read_numbers(const char* file, const char* model, const rapidjson::Value& value,
                  CollisionPhysics* entry) {
  for (const NumberField& number : number_fields) {
    auto member = value.FindMember(number.key);
    // An absent key keeps the entry's default of 0, so a model without "mass" becomes a static
    // object.
    if (member == value.MemberEnd()) continue;
    if (!member->value.IsNumber()) FATAL("%s: \"%s\" of %s must be a number", file, number.key, model);
    entry->*number.field = static_cast<float>(member->value.GetDouble());
  }
}

}  // namespace

// The members first take their in-class defaults, so the assignment finds an empty name list to
// free.
CollisionPhysics::CollisionPhysics(CollisionPhysics&& other) noexcept { *this = std::move(other); }

CollisionPhysics& CollisionPhysics::operator=(CollisionPhysics&& other) noexcept {
  if (this == &other) return *this;
  // The old strings must go before the pointers are replaced, or they would leak. Ownership then
  // passes with the vector: other must end up without the pointers, since its destructor frees
  // whatever it still lists.
  free_mesh_names(mesh_names);
  type = other.type;
  material = other.material;
  mass = other.mass;
  linear_damping = other.linear_damping;
  angular_damping = other.angular_damping;
  points = std::move(other.points);
  mesh_names = std::move(other.mesh_names);
  mass_zshift = other.mass_zshift;
  wheel_connection_height = other.wheel_connection_height;
  susp_rest_length = other.susp_rest_length;
  susp_travel_cm = other.susp_travel_cm;
  susp_stiffness = other.susp_stiffness;
  susp_compression = other.susp_compression;
  susp_force = other.susp_force;
  susp_damping = other.susp_damping;
  return *this;
}

CollisionPhysics::~CollisionPhysics() { free_mesh_names(mesh_names); }

void res_load_collision_table(const char* file_name) {
  std::string text = utils_read_bundle_text(file_name);
  // This comes before the parse because RapidJSON's default parser recurses for each nesting
  // level, so very deep nesting would use up the stack.
  utils_check_bundle_json_depth(text, file_name);
  rapidjson::Document parsed;
  parsed.Parse(text.c_str(), text.size());
  // Read through a const reference: comparing RapidJSON's non-const member iterators is ambiguous in C++20.
  const rapidjson::Document& document = parsed;
  if (document.HasParseError() || !document.IsObject()) FATAL("%s: not a JSON object", file_name);
  for (const auto& member : document.GetObject()) {
    const char* model = member.name.GetString();
    if (!member.value.IsObject()) FATAL("%s: the entry of %s is not an object", file_name, model);
    // A fresh entry for each member, so no points, names or numbers carry over from the model
    // before.
    CollisionPhysics entry;
    read_collision(file_name, model, member.value, &entry);
    read_material(file_name, model, member.value, &entry);
    read_numbers(file_name, model, member.value, &entry);
    collision_table.insert_or_assign(model, std::move(entry));
  }
}

const CollisionPhysics* res_get_collision_physics(const char* model_name) {
  // Built on the first call and shared by all later ones, so a model without an entry gives the
  // same address each time.
  static const CollisionPhysics default_entry;
  if (collision_table.count) {
    if (const CollisionPhysics* entry = collision_table.find(model_name)) return entry;
  }
  return &default_entry;
}
