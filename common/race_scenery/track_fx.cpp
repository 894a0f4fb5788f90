/*
 * Turns the meshes of the road segments into cell batches and draws them in a fixed order. A
 * constant table describes the passes: which roads and segments each takes, which mesh and texture
 * of a segment, and with what program and state. Planning runs the table over the roads and groups
 * the vertex lists by texture without touching GL; creation builds one batch for each plan entry,
 * and drawing walks the batches in that same order. Plans hold pointers into the roads' meshes, so
 * the roads must stay unchanged until the batches are built.
 */
#include "common/race_scenery/track_fx.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/model/cell_batch.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"

namespace {

enum class Roads { Secondary, Main, All };
// Flat and Raised split the segments between them, while the others overlap: a bridge segment with
// a level other than 0 counts as Raised, Bridge, Hill and Every.
enum class Segments { Flat, Raised, Bridge, Every, Hill };
// What a pass takes of a segment: (texture key, vertex list) pairs.
enum class Take {
  Road,              // road texture -> road strip
  RoadTransition,    // previous road texture -> transition strip
  Sides,             // side textures -> side triangles
  SideTransitions,   // previous side textures -> side transition triangles
  Borders,           // border textures -> border strips
  BridgeBorders,     // fixed -> parapets
  BridgeApproaches,  // fixed -> ramp walls
  HillGround,        // fixed -> hill ground
};

// Indices into vertex_layouts; they must match the vertex inputs of the program named in the same
// pass.
constexpr int kRoadLayout = 13, kTransitionLayout = 14, kRoughLayout = 15;
constexpr int kCellSize = 50;

struct Pass {
  Roads roads;
  Segments segments;
  Take take;
  ShaderProgramId program;  // the clear-weather program; its fog twin follows it
  RenderState state;
  // The lists are triangle strips when set, separate triangles otherwise.
  bool strip;
  bool flat;  // culled in the ground plane
  int layout;
};

// With DEPTH_ALWAYS the later flat pass wins wherever surfaces overlap, so the order of the table
// decides what is seen. Depth is still written, for what is drawn afterwards.
constexpr RenderState kFlat = DEPTH_WRITE | DEPTH_ALWAYS | CULL_BACK;         // 19
constexpr RenderState kFlatBlend = kFlat | BLEND_ALPHA;                       // 83
constexpr RenderState kFlatNoCull = DEPTH_WRITE | DEPTH_ALWAYS;               // 3
constexpr RenderState kRaised = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;         // 21
// The blended layers lie on surfaces already in the depth buffer: DEPTH_LEQUAL lets equal depths
// through, which DEPTH_LESS would reject. They write no depth themselves.
constexpr RenderState kRaisedBlend = DEPTH_LEQUAL | CULL_BACK | BLEND_ALPHA;  // 88

// The five flat passes of one group of roads, from the bottom layer up: the road has to come
// before the transition that blends over it, and the sides before theirs. The table takes all five
// for the secondary roads before the first one for the main road.
constexpr Pass flat_passes(Roads roads, int i) {
  const Pass passes[5] = {
      {roads, Segments::Flat, Take::Road, SHADER_ROAD, kFlat, true, true, kRoadLayout},
      {roads, Segments::Flat, Take::RoadTransition, SHADER_ROAD_TRANSITION, kFlatBlend, true, true,
       kTransitionLayout},
      {roads, Segments::Flat, Take::Sides, SHADER_ROUGH, kFlatBlend, false, true, kRoughLayout},
      {roads, Segments::Flat, Take::SideTransitions, SHADER_ROUGH, kFlatBlend, false, true, kRoughLayout},
      {roads, Segments::Flat, Take::Borders, SHADER_ROAD, kFlatNoCull, true, true, kRoadLayout},
  };
  return passes[i];
}

// Passes 1 to 19 in draw order.
constexpr Pass kPasses[19] = {
    flat_passes(Roads::Secondary, 0),
    flat_passes(Roads::Secondary, 1),
    flat_passes(Roads::Secondary, 2),
    flat_passes(Roads::Secondary, 3),
    flat_passes(Roads::Secondary, 4),
    flat_passes(Roads::Main, 0),
    flat_passes(Roads::Main, 1),
    flat_passes(Roads::Main, 2),
    flat_passes(Roads::Main, 3),
    flat_passes(Roads::Main, 4),
    {Roads::Secondary, Segments::Raised, Take::Road, SHADER_ROAD, kRaised, true, false, kRoadLayout},
    {Roads::Main, Segments::Raised, Take::Road, SHADER_ROAD, kRaised, true, false, kRoadLayout},
    {Roads::Secondary, Segments::Raised, Take::RoadTransition, SHADER_ROAD_TRANSITION, kRaisedBlend, true,
     false, kTransitionLayout},
    {Roads::Main, Segments::Raised, Take::RoadTransition, SHADER_ROAD_TRANSITION, kRaisedBlend, true, false,
     kTransitionLayout},
    {Roads::All, Segments::Bridge, Take::BridgeBorders, SHADER_MODEL, kRaised, false, false, kRoadLayout},
    {Roads::All, Segments::Every, Take::BridgeApproaches, SHADER_MODEL, kRaised, false, false, kRoadLayout},
    {Roads::All, Segments::Hill, Take::HillGround, SHADER_MODEL, kRaised, false, false, kRoadLayout},
    {Roads::All, Segments::Hill, Take::Sides, SHADER_ROUGH_HILL, kRaised, false, false, kRoughLayout},
    {Roads::All, Segments::Hill, Take::SideTransitions, SHADER_ROUGH, kRaisedBlend, false, false,
     kRoughLayout},
};

// Must stay the exact opposite of Raised: a segment passing both tests would have its road drawn
// twice, and one passing neither would have no road surface.
bool is_flat(const RoadSegment& s) { return s.auto_bridge == 0 && s.bridge == 0 && s.level == 0; }

bool qualifies(Segments kind, const RoadSegment& s) {
  switch (kind) {
    case Segments::Flat:
      return is_flat(s);
    case Segments::Raised:
      return !is_flat(s);
    case Segments::Bridge:
      return s.auto_bridge != 0 || s.bridge != 0;
    case Segments::Hill:
      return s.level != 0;
    case Segments::Every:
      return true;
  }
  return false;
}

using List = const MicroVector<RoadVertex>*;
struct Entry {
  GLuint key;
  List list;
};

// The pairs of one segment (previous: the segment before it, or null for the first) in pass order.
int entries(Take take, const RoadSegment& s, const RoadSegment* previous, const TrackFxTextures& fixed,
            Entry out[2]) {
  // Segments store their textures as signed integers, while the batches are keyed by GL names.
  auto key = [](int32_t texture) { return static_cast<GLuint>(texture); };
  switch (take) {
    case Take::Road:
      out[0] = {key(s.road_texture), &s.road_mesh};
      return 1;
    case Take::RoadTransition:
      // The first segment of a road has nothing before it to blend from.
      if (!previous) return 0;
      // The texture is the previous segment's but the mesh is this one's, so the old surface is
      // laid over the start of the new one. Between segments with textures 7 and 9, this segment's
      // blend mesh joins the batch of texture 7.
      out[0] = {key(previous->road_texture), &s.road_blend_mesh};
      return 1;
    case Take::Sides:
      out[0] = {key(s.left_side_texture), &s.left_side_mesh};
      out[1] = {key(s.right_side_texture), &s.right_side_mesh};
      return 2;
    case Take::SideTransitions:
      if (!previous) return 0;
      out[0] = {key(previous->left_side_texture), &s.left_side_blend_mesh};
      out[1] = {key(previous->right_side_texture), &s.right_side_blend_mesh};
      return 2;
    case Take::Borders:
      out[0] = {key(s.left_border_texture), &s.left_border_mesh};
      out[1] = {key(s.right_border_texture), &s.right_border_mesh};
      return 2;
    case Take::BridgeBorders:
      // Both sides share one key, so the parapets of every bridge end up in a single batch.
      out[0] = {fixed.bridge_border, &s.left_parapet_mesh};
      out[1] = {fixed.bridge_border, &s.right_parapet_mesh};
      return 2;
    case Take::BridgeApproaches:
      out[0] = {fixed.bridge_approach, &s.entry_ramp_wall_mesh};
      out[1] = {fixed.bridge_approach, &s.exit_ramp_wall_mesh};
      return 2;
    case Take::HillGround:
      out[0] = {fixed.ground, &s.hill_slope_mesh};
      return 1;
  }
  return 0;
}

// The roads of a pass: road 0 is the main road.
bool pass_takes_road(Roads roads, uint32_t index) {
  if (roads == Roads::Main) return index == 0;
  if (roads == Roads::Secondary) return index != 0;
  return true;
}

// One pass: repeated walks over its roads, each walk collecting the lists of the first texture not
// batched yet, until a walk finds none.
void plan_pass(int number, const Pass& pass, const Road* const* roads, uint32_t count,
               const TrackFxTextures& fixed, std::vector<TrackFxBatchPlan>* out) {
  // Textures that already have a batch in this pass. Each pass starts afresh, so a texture used in
  // several passes gets a batch in each.
  std::vector<GLuint> done;
  for (;;) {
    TrackFxBatchPlan batch{number, 0, {}};
    for (uint32_t r = 0; r < count; ++r) {
      if (!pass_takes_road(pass.roads, r)) continue;
      const Road& road = *roads[r];
      for (uint32_t i = 0; i < road.segments.size; ++i) {
        const RoadSegment& s = road.segments[i];
        if (!qualifies(pass.segments, s)) continue;
        Entry pairs[2];
        const int n = entries(pass.take, s, i > 0 ? &road.segments[i - 1] : nullptr, fixed, pairs);
        for (int k = 0; k < n; ++k) {
          const Entry& e = pairs[k];
          // Tested before a texture is chosen, so that a texture with only empty lists never
          // starts a batch.
          if (e.key == 0 || e.list->size == 0) continue;
          // The first new texture met becomes the batch's, and the rest of the walk gathers only
          // its lists. Segments textured 7, 9, 7 give a batch of 7 with two lists, then a batch of
          // 9 with one; the third walk finds nothing new and ends the pass.
          if (batch.texture == 0 && std::find(done.begin(), done.end(), e.key) == done.end()) {
            batch.texture = e.key;
            done.push_back(e.key);
          }
          if (e.key == batch.texture) batch.lists.push_back(e.list);
        }
      }
    }
    // Texture 0 is skipped above, so 0 here can only mean that no texture is left.
    if (batch.texture == 0) return;
    out->push_back(std::move(batch));
  }
}

// Relies on each fog program standing directly after its clear one in ShaderProgramId; putting a
// value between the two would select the wrong program.
ShaderProgramId in_weather(ShaderProgramId clear) {
  return current_weather == 1 ? clear : static_cast<ShaderProgramId>(clear + 1);
}

// An empty name gives 0, which the plan skips, so a theme can leave a surface out.
GLuint texture_named(const char* desc) { return desc[0] ? texture_get(desc, true, false)->texture : 0; }

}  // namespace

std::vector<TrackFxBatchPlan> track_fx_plan(const Road* const* roads, uint32_t count,
                                            const TrackFxTextures& textures) {
  std::vector<TrackFxBatchPlan> plan;
  // Pass numbers start at 1 and table indices at 0; track_fx_create subtracts the 1 again.
  for (int i = 0; i < 19; ++i) plan_pass(i + 1, kPasses[i], roads, count, textures, &plan);
  return plan;
}

TrackFx* track_fx_create(TrackFx* fx, const Road* const* roads, uint32_t count, ScratchArena* arena) {
  const Theme& theme = res_require_current_theme("road batches");
  fx->arena = arena;
  TrackFxTextures textures{};
  textures.bridge_border = texture_named(theme.bridge_border);
  textures.bridge_approach = texture_named(theme.bridge_approach);
  // Without a ground surface the texture stays 0 and the hill ground pass yields no batch.
  if (area_surface_index >= 0) textures.ground = texture_named(theme.surfaces[area_surface_index].texture);
  for (const TrackFxBatchPlan& plan : track_fx_plan(roads, count, textures)) {
    const Pass& pass = kPasses[plan.pass - 1];
    auto* batch = new CellBatch;
    // The program is picked here, so the weather must be set before the load; a later change does
    // not alter the program passed for a built batch.
    model_build_cell_batch(batch, kCellSize, plan.lists.data(), static_cast<uint32_t>(plan.lists.size()),
                           pass.strip, pass.flat, plan.texture, pass.state, in_weather(pass.program),
                           &vertex_layouts[pass.layout], arena);
    fx->batches.append(batch);
    // Appended together with the batch, so both lists share their indices.
    fx->passes.push_back(plan.pass);
  }
  // The arena serves only the building, so no pointer to it is kept.
  fx->arena = nullptr;
  return fx;
}

void track_fx_draw(TrackFx* fx) {
  const ShaderProgramId model = in_weather(SHADER_MODEL);
  // The light colours are set on the model program, which the bridge border, bridge approach and
  // hill ground passes use.
  gfx_use_program(model);
  const LightBlock& light = res_current_light_block();
  gfx_set_light_colors(model, light.ambient, light.diffuse);
  // Road vertices are already in world coordinates.
  gfx_set_model_matrix(gfx_identity_matrix());
  // Bound once for the whole walk, on unit 1.
  gfx_bind_texture_unit(1, rough_mask_texture);
  for (CellBatch* batch : fx->batches) model_draw_cell_batch(batch, batch->tree);
}

void track_fx_destroy(TrackFx* fx) {
  for (CellBatch* batch : fx->batches) {
    model_free_cell_batch(batch);
    delete batch;
  }
  // The list holds bare pointers, so the batches are freed one by one before it. The object itself
  // goes last and must have come from new.
  fx->batches.destroy();
  delete fx;
}
