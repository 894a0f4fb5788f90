/*
 * Goes through a bundle folder and collects a line of text for what its data calls for and the
 * folder or the data lacks. The run first parses the JSON files and follows the file names inside
 * them, then makes special checks of themes, garage, UI pictures and country flags, which mostly
 * reuse the parsed documents. A fault does not end the run: a check notes it and goes on to the
 * next item, or returns when the data it needs is absent. The theme check must come before the
 * garage check, which looks up the theme names it gathers.
 */
#include "tools/bundle_check/bundle_check.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/paths.h"
#include "tools/ui_art/art_list.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUiImagesList = "ui_images.json";
constexpr const char* kCountriesTable = "countries.json";
using Document = rapidjson::Document;
using Value = rapidjson::Value;

// Judges by the ending alone, and case counts: "a.png" is taken for a file name, "a.PNG" is plain
// text.
bool names_file(std::string_view name) {
  for (std::string_view extension :
       {".png", ".plz", ".mlz", ".jpg", ".json", ".dist", ".font", ".data", ".wav", ".vsh", ".fsh"}) {
    if (name.ends_with(extension)) return true;
  }
  return false;
}

// Holds what one run shares: the folder, the documents parsed so far, the theme names and the
// faults in the order found. Faults are not merged, so a missing file named in two places gives
// two lines.
class Checker {
 public:
  explicit Checker(std::string bundle) : bundle_(std::move(bundle)) {}

  void run() {
    std::error_code error;
    // With an error code the iterator reports trouble instead of throwing. A failed open or step
    // ends the loop, and the message after it tells that the listing is incomplete.
    for (fs::recursive_directory_iterator it(bundle_, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      // The generic form has forward slashes on every platform, so the key under which a document
      // is kept equals the name other JSON files use for it.
      std::string relative = fs::relative(it->path(), bundle_).generic_string();
      // A null here has already left its fault in parse, so the file is simply passed over.
      if (Document* document = parse(relative)) walk(relative, *document, false);
    }
    if (error) fault("cannot list the bundle folder: " + error.message());
    // Fills theme_names_, which check_garage reads; swapping the two would report "theme1" as
    // missing.
    check_themes();
    check_garage();
    check_ui_images();
    check_country_flags();
    // Files the track editor loads by name.
    for (const char* file :
         {"transition_bg.jpg", "electric_pole_handle.mlz", "editor_road_point.png",
          "editor_road_point_draw.png", "editor_object_rotation_gizmo.png", "editor_road_point_selected.png",
          "editor_object_selection_glow.png", "editor_direction_arrow.png",
          "track_preview_icon_start_white.png", "track_preview_icon_finish_white.png",
          "track_preview_icon_start_grey.png", "track_preview_icon_finish_grey.png"}) {
      if (!path_exists(path_join(bundle_, file)))
        fault(std::string("no \"") + file + "\" for the track editor");
    }
  }

  std::vector<std::string> faults;

 private:
  void fault(const std::string& text) { faults.push_back(text); }

  // The parsed file, kept for the later checks; null (with a fault) when it cannot be read.
  Document* parse(const std::string& name) {
    // A name is read once. Later requests get the same document, so a broken file is reported a
    // single time however many checks ask for it.
    auto found = documents_.find(name);
    if (found != documents_.end()) return found->second.IsObject() ? &found->second : nullptr;
    // Inserting into a std::map leaves its other elements in place, so pointers handed out
    // earlier, such as the theme list held during check_themes, outlive further parses.
    Document& document = documents_[name];
    std::string text;
    bool read = path_read_file(path_join(bundle_, name), &text);
    document.Parse(text.c_str());
    // A file holding a valid array or a bare value is refused as well: the checks look up members,
    // which needs an object at the top.
    if (!read || document.HasParseError() || !document.IsObject()) {
      fault(name + ": not a JSON object");
      // The null value stays in the map as the mark of a failure, which the lookup above turns
      // into a null pointer without a new fault.
      document.SetNull();
      return nullptr;
    }
    return &document;
  }

  // The name is taken relative to the bundle's top folder, whatever subfolder the naming file is
  // in; source only tells the reader where the name stood.
  void need_file(const std::string& source, std::string_view name) {
    if (!path_exists(path_join(bundle_, name)))
      fault(source + ": names \"" + std::string(name) + "\", not in the bundle");
  }

  // Descends through objects and arrays. Once inside a "frames" member, sprite_names stays true
  // for everything below it, so texts there are not taken for files, while member names ending in
  // ".mlz" still are.
  void walk(const std::string& source, const Value& value, bool sprite_names) {
    if (value.IsObject()) {
      for (const auto& member : value.GetObject()) {
        std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (key.ends_with(".mlz")) need_file(source, key);
        walk(source, member.value, sprite_names || key == "frames");
      }
    } else if (value.IsArray()) {
      for (const auto& element : value.GetArray()) walk(source, element, sprite_names);
    } else if (value.IsString() && !sprite_names) {
      std::string_view text(value.GetString(), value.GetStringLength());
      // Without a bar, find gives npos and the whole text is kept. With one, "wall.png|flag" is
      // looked up as "wall.png".
      std::string_view name = text.substr(0, text.find('|'));
      if (names_file(name)) need_file(source, name);
    }
  }

  // Folds a value that is no object, a missing member and a member that is no text into one empty
  // string, so callers need a single test.
  static std::string text(const Value& object, const char* key) {
    return object.IsObject() && object.HasMember(key) && object[key].IsString() ? object[key].GetString()
                                                                                : "";
  }

  void check_themes() {
    Document* list = parse("resources.json");
    // May be null. The checks go on, and then each first model of the picker groups is reported as
    // having no camera.
    Document* thumbs = parse("editor-thumbs.json");
    if (!list || !list->HasMember("themes") || !(*list)["themes"].IsArray()) {
      fault("resources.json: no list of themes");
      return;
    }
    for (const auto& theme_name : (*list)["themes"].GetArray()) {
      std::string file = theme_name.IsString() ? theme_name.GetString() : "";
      if (Document* theme = file.empty() ? nullptr : parse(file)) {
        // The name comes from inside the theme file, not from its file name; check_garage compares
        // against it.
        theme_names_.push_back(text(*theme, "name"));
        check_theme(file, *theme, *list, thumbs);
      }
    }
  }

  void check_theme(const std::string& file, const Document& theme, const Document& list,
                   const Document* thumbs) {
    // Gathered once for two uses: the names the vegetation groups may plant and the shadow sprites
    // each daytime's atlas must hold.
    std::vector<std::string> trees;
    if (theme.HasMember("tree_objects") && theme["tree_objects"].IsArray()) {
      for (const auto& tree : theme["tree_objects"].GetArray()) trees.push_back(text(tree, "name"));
    }
    if (list.HasMember("vegetation_groups") && list["vegetation_groups"].IsArray()) {
      for (const auto& group : list["vegetation_groups"].GetArray()) {
        if (!group.IsObject() || !group.HasMember("objects") || !group["objects"].IsArray()) continue;
        for (const auto& name : group["objects"].GetArray()) {
          // The groups come from the list shared by the themes, so each theme has to offer every
          // tree they name.
          if (name.IsString() && std::find(trees.begin(), trees.end(), name.GetString()) == trees.end()) {
            fault(file + ": no tree \"" + name.GetString() + "\" for the vegetation groups");
          }
        }
      }
    }
    if (theme.HasMember("daytime") && theme["daytime"].IsObject()) {
      for (const auto& daytime : theme["daytime"].GetObject()) {
        std::string atlas = text(daytime.value, "veg_shadows_uv");
        // A daytime without an atlas has nothing to check, and an atlas that cannot be read was
        // already reported by parse.
        Document* description = atlas.empty() ? nullptr : parse(atlas);
        if (!description) continue;
        // When the atlas has no "nodes" object, every expected sprite counts as missing, ten for
        // each tree.
        const Value* nodes = description->HasMember("nodes") ? &(*description)["nodes"] : nullptr;
        for (const std::string& tree : trees) {
          for (int bin = 0; bin < 10; ++bin) {
            // A tree "oak" needs "oak_shadow0.png" to "oak_shadow9.png".
            std::string sprite = tree + "_shadow" + std::to_string(bin) + ".png";
            if (!nodes || !nodes->IsObject() || !nodes->HasMember(sprite.c_str())) {
              fault(atlas + ": no sprite \"" + sprite + "\" for " + file);
            }
          }
        }
      }
    }
    check_editor_models(file, theme);
    check_rough_edges(file, theme);
    // The editor's border picker shows each road border by a picture of its name.
    if (theme.HasMember("road_borders") && theme["road_borders"].IsArray()) {
      for (const auto& border : theme["road_borders"].GetArray())
        need_file(file, text(border, "name") + ".png");
    }
    for (const char* group : {"house_objects", "misc_objects", "sign_objects", "car_objects"}) {
      if (!theme.HasMember(group) || !theme[group].IsArray()) continue;
      for (const auto& object : theme[group].GetArray()) {
        if (!object.IsObject() || !object.HasMember("mesh")) continue;
        // A mesh is either one name or a list of names; of a list only the first is looked up. An
        // empty list stays an array and is dropped by the test below.
        const Value& mesh =
            object["mesh"].IsArray() && !object["mesh"].Empty() ? object["mesh"][0] : object["mesh"];
        if (!mesh.IsString()) continue;
        if (!thumbs || !thumbs->HasMember(mesh.GetString())) {
          fault(std::string("editor-thumbs.json: no camera for \"") + mesh.GetString() + "\" of " + file);
        }
      }
    }
  }

  // The models the track editor places itself: the gates (each with the models for road widths 8 to
  // 16), the area border and the posts under gates on bridges.
  void check_editor_models(const std::string& file, const Document& theme) {
    for (const char* key : {"start", "cil", "check", "bounds", "podsloupek"}) {
      if (!theme.HasMember(key) || !theme[key].IsObject()) {
        fault(file + ": no \"" + key + "\" model for the track editor");
        continue;
      }
      // For these two it is enough that the object exists; the gates go on to have their mesh
      // lists checked.
      if (std::string_view(key) == "bounds" || std::string_view(key) == "podsloupek") continue;
      const Value* meshes = theme[key].HasMember("mesh") ? &theme[key]["mesh"] : nullptr;
      for (int width = 8; width <= 16; ++width) {
        // All three gates are searched for the same names, "start8.mlz" to "start16.mlz". Only the
        // listing is tested here; that the files exist is covered by walk, which sees the names as
        // texts.
        const std::string model = "start" + std::to_string(width) + ".mlz";
        const bool listed =
            meshes && meshes->IsArray() && std::any_of(meshes->Begin(), meshes->End(), [&](const Value& m) {
              return m.IsString() && model == m.GetString();
            });
        if (!listed) {
          fault(file + ": \"" + key + "\" lacks the gate model \"" + model + "\"");
          // One missing width is enough: a gate without a mesh list gives one line instead of
          // nine.
          break;
        }
      }
    }
  }

  // A road surface's "auto_rough" goes into the edge surfaces of the segments the editor gives it,
  // which name ground surfaces: a name that is none would make a track the loaders refuse.
  void check_rough_edges(const std::string& file, const Document& theme) {
    if (!theme.HasMember("road_surfaces") || !theme["road_surfaces"].IsArray()) return;
    // Stays empty when the theme has no "surfaces", and then each "auto_rough" that is set is
    // reported.
    std::vector<std::string> ground;
    if (theme.HasMember("surfaces") && theme["surfaces"].IsArray()) {
      for (const auto& surface : theme["surfaces"].GetArray()) ground.push_back(text(surface, "name"));
    }
    for (const auto& road : theme["road_surfaces"].GetArray()) {
      const std::string rough = text(road, "auto_rough");
      if (!rough.empty() && std::find(ground.begin(), ground.end(), rough) == ground.end()) {
        fault(file + ": road surface \"" + text(road, "name") + "\" gives its edges \"" + rough +
              "\", not a ground surface");
      }
    }
  }

  // The garage's cars (when the bundle has a fleet): every key its scene reads, the floor shadow's
  // description within a cached texture's 47 characters, each paint's thumbnail at 1x and @2x, and
  // the theme "theme1" that lights its room.
  void check_garage() {
    // Asked before parsing, because parse would report a fault for a bundle that simply has no
    // fleet.
    if (!path_exists(path_join(bundle_, "fleet.json"))) return;
    Document* fleet = parse("fleet.json");
    if (!fleet) return;
    if (std::find(theme_names_.begin(), theme_names_.end(), "theme1") == theme_names_.end())
      fault("resources.json: no theme \"theme1\" for the garage");
    if (!fleet->HasMember("cars") || !(*fleet)["cars"].IsObject()) {
      fault("fleet.json: no cars");
      return;
    }
    // Through std::as_const the members come as constant values, which is what check_garage_car
    // and the pointer below take.
    for (const auto& car : std::as_const((*fleet)["cars"]).GetObject()) {
      const std::string source = std::string("fleet.json: car ") + car.name.GetString();
      const Value* model =
          car.value.IsObject() && car.value.HasMember("model") ? &car.value["model"] : nullptr;
      if (!model || !model->IsObject()) {
        fault(source + ": no \"model\"");
        continue;
      }
      check_garage_car(source, *model);
    }
  }

  void check_garage_car(const std::string& source, const Value& model) {
    // The presence of "interior" chooses between two sets of required keys: the detailed parts, or
    // a plain "body".
    const bool detailed = model.HasMember("interior");
    // Each entry is a path of member names starting at the model: {"brakes", "mesh"} stands for
    // the "mesh" inside "brakes".
    std::vector<std::vector<const char*>> texts = {{"brakes", "mesh"},       {"brakes", "garage_on"},
                                                   {"garage_body_specular"}, {"garage_wheel_specular"},
                                                   {"garage_shadow"},        {"windows"}};
    if (detailed) {
      texts.insert(texts.end(), {{"interior", "mesh"},
                                 {"interior", "texture"},
                                 {"headlight", "mesh"},
                                 {"headlight", "texture"},
                                 {"body_headlight"},
                                 {"headlight_glass"},
                                 {"cage"},
                                 {"handles"}});
    } else {
      texts.push_back({"body"});
    }
    texts.push_back(model.HasMember("wheel_h") ? std::vector<const char*>{"wheel_h", "mesh"}
                                               : std::vector<const char*>{"wheel"});
    for (const auto& path : texts) {
      const Value* value = &model;
      std::string keys;
      for (const char* key : path) {
        keys += (keys.empty() ? "\"" : " → \"") + std::string(key) + "\"";
        // Once a step is missing, value stays null for the rest of the path, while keys still
        // collects every step, so the fault shows the full path.
        value = value && value->IsObject() && value->HasMember(key) ? &(*value)[key] : nullptr;
      }
      // The race's form of a model ({"mesh": file}) serves the garage too.
      if (value && value->IsObject() && value->HasMember("mesh")) value = &(*value)["mesh"];
      if (!value || !value->IsString()) fault(source + ": no " + keys + " for the garage");
    }
    for (const char* numbers : {"front_flare", "rear_flare"}) {
      // Three entries are the minimum the check asks for; more are accepted.
      if (!model.HasMember(numbers) || !model[numbers].IsArray() || model[numbers].Size() < 3)
        fault(source + ": no \"" + numbers + "\" for the garage");
    }
    const std::string shadow = text(model, "garage_shadow");
    // size counts bytes, so a letter outside ASCII uses up more than one of the 47.
    if (shadow.size() > 47)
      fault(source + ": \"garage_shadow\" \"" + shadow +
            "\" is longer than a cached texture's 47 characters");
    if (!model.HasMember("paint") || !model["paint"].IsObject()) return;
    for (const auto& paint : model["paint"].GetObject()) {
      const std::string where = source + " paint " + paint.name.GetString();
      if (text(paint.value, "garage_texture").empty()) fault(where + ": no \"garage_texture\"");
      const std::string thumbnail = text(paint.value, "thumbnail");
      if (thumbnail.empty()) {
        fault(where + ": no \"thumbnail\"");
        // Going on with an empty name would look for files called ".png" and "@2x.png" and add two
        // misleading faults.
        continue;
      }
      for (const char* suffix : {".png", "@2x.png"}) need_file(where, thumbnail + suffix);
    }
  }

  // The UI's named pictures: the list is required, and each picture it names at 1x and @2x.
  void check_ui_images() {
    // Read as plain text and not through parse, since art_read_list does its own parsing and
    // reports its own faults.
    std::string text;
    if (!path_read_file(path_join(bundle_, kUiImagesList), &text)) {
      fault(std::string("no \"") + kUiImagesList + "\", the list of the UI's pictures");
      return;
    }
    std::vector<std::string> list_faults;
    std::optional<std::vector<ArtImage>> images = art_read_list(text, &list_faults);
    // Passed on even when a list comes back, so faults in single entries and missing pictures can
    // appear side by side.
    for (const std::string& line : list_faults) fault(std::string(kUiImagesList) + ": " + line);
    if (!images) return;
    for (const ArtImage& image : *images) {
      for (int scale : {1, 2}) need_file(kUiImagesList, art_file_name(image, scale));
    }
  }

  // The flag of every code of the country table, and of "xx" (no country), at 1x and @2x: the
  // country picker, the player panel and the registration show them by the lower-cased code.
  void check_country_flags() {
    const Document* countries = parse(kCountriesTable);
    if (!countries) return;
    std::vector<std::string> codes = {"xx"};
    for (const auto& member : countries->GetObject()) {
      std::string code = member.name.GetString();
      for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      codes.push_back(code);
    }
    for (const std::string& code : codes) {
      for (const char* suffix : {".png", "@2x.png"}) {
        if (!path_exists(path_join(bundle_, code + suffix)))
          fault(std::string(kCountriesTable) + ": no flag \"" + code + suffix + "\"");
      }
    }
  }

  std::string bundle_;
  // Keyed by path relative to the bundle. A null value stands for a file that failed to read or
  // parse.
  std::map<std::string, Document> documents_;
  std::vector<std::string> theme_names_;
};

}  // namespace

std::vector<std::string> bundle_check(const std::string& bundle_dir) {
  Checker checker(bundle_dir);
  checker.run();
  return checker.faults;
}
