/*
 * Fixes where the 84 props of the room stand, which mesh and texture each takes and how bright it
 * is drawn. Building the scene walks the rows in order, loads what each names, turns its place and
 * angles into a model matrix and appends one prop per row, and the frame then draws them in that
 * same order. Rows naming the same mesh or texture share one loaded object. The table is const,
 * which alone would keep it private to this source, so the extern declaration in the included
 * header is what lets the scene code link to it.
 */
#include "common/garage/garage_scene.h"

namespace {

// A half turn about z makes furniture on the +x wall face the room. A rack at x = -6.95 has angle
// 0 with its open side towards +x, so its twin at x = 6.95 takes kPi to look towards -x, as the
// poster at x = 7.17 does. Angles are radians, and Rz acts on the vertices first, then Ry, then
// Rx. Nearly all rows turn about z alone, where that order is irrelevant; for the tin with three
// angles, Ry by 1.571 tips the mesh's z axis over to the horizontal.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707963f;

}  // namespace

// Rows 0 to 9 are the room's shell and fixtures, their geometry placed in the mesh; the others
// furnish the walls around the lifter, clear of the camera's circle (6.2 m). A prop standing on the
// floor has its mesh's bottom at z = 0 and z = 0 here (the floor lies at -0.1421); tins and goblets
// stand on boards and table tops, posters and the speaker hang on the walls (at +-7.2 m).
const GaragePropRow garage_props_table[kGaragePropCount] = {
    {"garage_floor.plz|L", "garage_floor.mlz", 0, 0, 0, 0, 0, 0, 0.8f},
    {"garage_lifter.plz|L", "garage_lifter.mlz", 0, 0, 0, 0, 0, 0, 0.75f},
    {"garage_stairs.plz|L", "garage_stairs.mlz", 0, 0, 0, 0, 0, 0, 0.25f},
    {"garage_wall_main.plz|L", "garage_wall_main1.mlz", 0, 0, 0, 0, 0, 0, 0.45f},
    {"garage_wall_main.plz|L", "garage_wall_main2.mlz", 0, 0, 0, 0, 0, 0, 0.45f},
    {"garage_wall_side.plz|L", "garage_wall_side1.mlz", 0, 0, 0, 0, 0, 0, 0.45f},
    {"garage_wall_side.plz|L", "garage_wall_side2.mlz", 0, 0, 0, 0, 0, 0, 0.45f},
    {"garage_socket.plz|L", "garage_socket.mlz", 0, 0, 0, 0, 0, 0, 0.9f},
    {"garage_hose.plz|L", "garage_hose.mlz", 0, 0, 0, 0, 0, 0, 0.5f},
    {"garage_cables.plz|L", "garage_cables.mlz", 0, 0, 0, 0, 0, 0, 1.0f},
    // 10: workbenches (their mesh's legs reach 0.234 below its origin)
    {"garage_table.plz|L", "garage_table.mlz", 5.82f, 6.175f, 0.234f, 0, 0, 0, 0.3f},
    {"garage_table.plz|L", "garage_table.mlz", -2.1f, -6.6f, 0.234f, 0, 0, 0, 0.3f},
    {"garage_table.plz|L", "garage_table.mlz", -6.6f, 2.0f, 0.234f, 0, 0, kHalfPi, 0.3f},
    {"garage_table.plz|L", "garage_table.mlz", 2.0f, 6.6f, 0.234f, 0, 0, 0, 0.3f},
    {"garage_chair.plz|L", "garage_chair.mlz", -1.4f, -5.7f, 0, 0, 0, 2.8f, 0.4f},
    {"garage_chair.plz|L", "garage_chair.mlz", 5.2f, 5.2f, 0, 0, 0, -0.4f, 0.4f},
    // 16: the monitors stand on the benches
    {"garage_monitor.plz|L", "garage_monitor.mlz", -2.085f, -6.825f, 0.801f, 0, 0, -1.841f, 1.0f},
    {"garage_monitor2.plz|L", "garage_monitor.mlz", 2.0f, 6.8f, 0.801f, 0, 0, kHalfPi, 1.0f},
    {"garage_chair.plz|L", "garage_chair.mlz", -5.7f, 2.6f, 0, 0, 0, 0.3f, 0.4f},
    {"garage_fire.plz|L", "garage_fire.mlz", 7.0f, -3.0f, 0, 0, 0, kPi, 0.7f},
    {"garage_fire.plz|L", "garage_fire.mlz", -7.0f, 5.3f, 0, 0, 0, 0, 0.7f},
    {"garage_barel.plz|L", "garage_barel.mlz", 6.6f, -6.5f, 0, 0, 0, 0, 0.5f},
    {"garage_barel.plz|L", "garage_barel.mlz", 5.9f, -6.7f, 0, 0, 0, 1.0f, 0.5f},
    {"garage_barel.plz|L", "garage_barel.mlz", -6.6f, 6.6f, 0, 0, 0, 2.0f, 0.5f},
    // 24: cardboard boxes, crates and plastic boxes, some stacked
    {"garage_box.plz|L", "garage_box.mlz", -6.5f, -6.45f, 0, 0, 0, 0.1f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", -5.85f, -6.55f, 0, 0, 0, -0.15f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", -6.5f, -5.8f, 0, 0, 0, 0.3f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", -6.45f, -6.4f, 0.6f, 0, 0, 0.5f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", 6.6f, 4.6f, 0, 0, 0, 0.05f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", 6.55f, 3.95f, 0, 0, 0, -0.2f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", 6.55f, 4.3f, 0.6f, 0, 0, 0.25f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", -3.4f, 6.65f, 0, 0, 0, 0.1f, 0.55f},
    {"garage_box.plz|L", "garage_box.mlz", -4.05f, 6.7f, 0, 0, 0, 0, 0.55f},
    {"garage_box2.plz|L", "garage_box.mlz", 6.6f, -0.9f, 0, 0, 0, 0, 0.5f},
    {"garage_box2.plz|L", "garage_box.mlz", 6.6f, -1.55f, 0, 0, 0, 0.1f, 0.5f},
    {"garage_box2.plz|L", "garage_box.mlz", 6.6f, -1.2f, 0.6f, 0, 0, -0.1f, 0.5f},
    {"garage_box2.plz|L", "garage_box.mlz", -3.7f, 6.7f, 0.6f, 0, 0, 0.2f, 0.5f},
    {"garage_box3.plz|L", "garage_box.mlz", 4.6f, -6.6f, 0, 0, 0, 0, 0.5f},
    {"garage_box3.plz|L", "garage_box.mlz", 3.95f, -6.65f, 0, 0, 0, 0.1f, 0.5f},
    {"garage_box3.plz|L", "garage_box.mlz", 4.3f, -6.6f, 0.6f, 0, 0, -0.15f, 0.5f},
    // 40: shelf racks with their open side to the room
    {"garage_shelf.plz|L", "garage_shelf.mlz", -6.95f, -4.0f, 0, 0, 0, 0, 0.45f},
    {"garage_shelf.plz|L", "garage_shelf.mlz", -6.95f, -2.6f, 0, 0, 0, 0, 0.45f},
    {"garage_shelf.plz|L", "garage_shelf.mlz", 6.95f, 1.5f, 0, 0, 0, kPi, 0.45f},
    {"garage_shelf.plz|L", "garage_shelf.mlz", 6.95f, 2.8f, 0, 0, 0, kPi, 0.45f},
    {"garage_shelf.plz|L", "garage_shelf.mlz", -0.8f, 6.95f, 0, 0, 0, -kHalfPi, 0.45f},
    {"garage_shelf.plz|L", "garage_shelf.mlz", -5.2f, -6.95f, 0, 0, 0, kHalfPi, 0.45f},
    {"garage_shelves.plz|L", "garage_shelves.mlz", -6.9f, -0.2f, 0, 0, 0, 0, 0.45f},
    {"garage_shelves.plz|L", "garage_shelves.mlz", 6.9f, -4.6f, 0, 0, 0, kPi, 0.45f},
    {"garage_balance.plz|L", "garage_balance.mlz", 3.0f, -6.5f, 0, 0, 0, kHalfPi, 0.5f},
    {"garage_trolley.plz|L", "garage_trolley.mlz", 4.4f, 5.9f, 0, 0, 0, 0.3f, 0.5f},
    {"garage_storage.plz|L", "garage_storage.mlz", -6.95f, 4.3f, 0, 0, 0, 0, 0.4f},
    {"garage_storage.plz|L", "garage_storage.mlz", -5.6f, 6.95f, 0, 0, 0, -kHalfPi, 0.4f},
    // 52: tyre stacks (their mesh reaches 0.136 below its origin)
    {"tyres1.plz", "garage_tyres.mlz", 0.503f, -6.277f, 0.136f, 0, 0, 0, 0.7f},
    {"tyres1.plz", "garage_tyres.mlz", -0.3f, -6.45f, 0.136f, 0, 0, 0.5f, 0.7f},
    {"tyres1.plz", "garage_tyres.mlz", 0.3f, 6.55f, 0.136f, 0, 0, 0, 0.7f},
    {"tyres1.plz", "garage_tyres.mlz", 6.5f, -2.3f, 0.136f, 0, 0, 0.8f, 0.7f},
    {"tyres1.plz", "garage_tyres.mlz", 3.4f, 6.6f, 0.136f, 0, 0, 0.2f, 0.7f},
    {"tyres1.plz", "garage_tyres.mlz", -3.9f, -6.6f, 0.136f, 0, 0, 1.1f, 0.7f},
    // 58: paint tins on the boards of the racks (board tops at 0.65, 1.15, 1.646 and 2.1 in the rack)
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -4.4f, 0.74f, 0, 0, 0, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -4.15f, 0.74f, 0, 0, 1.0f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -3.7f, 1.24f, 0, 0, 2.0f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -4.4f, 1.24f, 0, 0, 0.5f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -4.35f, 1.736f, 0, 0, 0, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -3.65f, 1.736f, 0, 0, 1.5f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -2.9f, 0.74f, 0, 0, 0.7f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -2.3f, 1.24f, 0, 0, 2.5f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.698f, -4.014f, 1.736f, -0.312f, 1.571f, 3.142f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -2.6f, 1.736f, 0, 0, 0.3f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -3.0f, 2.19f, 0, 0, 1.2f, 0.6f},
    {"garage_tin.plz|L", "garage_tin.mlz", -6.9f, -2.2f, 0.24f, 0, 0, 0.9f, 0.6f},
    {"garage_tin2.plz|L", "garage_tin.mlz", 6.9f, 1.2f, 0.74f, 0, 0, 0, 0.6f},
    {"garage_tin2.plz|L", "garage_tin.mlz", 6.9f, 1.7f, 1.24f, 0, 0, 1.0f, 0.6f},
    {"garage_tin2.plz|L", "garage_tin.mlz", 6.9f, 2.6f, 0.74f, 0, 0, 2.0f, 0.6f},
    {"garage_tin2.plz|L", "garage_tin.mlz", 6.9f, 3.1f, 1.736f, 0, 0, 0.4f, 0.6f},
    {"garage_tin3.plz|L", "garage_tin.mlz", -1.1f, 6.9f, 0.74f, 0, 0, 0, 0.6f},
    {"garage_tin3.plz|L", "garage_tin.mlz", -0.6f, 6.9f, 1.24f, 0, 0, 1.3f, 0.6f},
    {"garage_tin3.plz|L", "garage_tin.mlz", -0.9f, 6.9f, 1.736f, 0, 0, 0.6f, 0.6f},
    {"garage_tin3.plz|L", "garage_tin.mlz", -5.0f, -6.9f, 1.24f, 0, 0, 2.2f, 0.6f},
    // 78: trophies on the corner bench, posters on three walls, the speaker
    {"garage_goblet.plz|L", "garage_goblet.mlz", 5.4f, 6.3f, 0.9f, 0, 0, 0, 0.9f},
    {"garage_goblet.plz|L", "garage_goblet.mlz", 6.2f, 6.4f, 0.9f, 0, 0, 0.5f, 0.9f},
    {"garage_poster1.plz|L", "garage_poster.mlz", -2.5f, 7.17f, 1.9f, 0, 0, -kHalfPi, 0.7f},
    {"garage_poster2.plz|L", "garage_poster.mlz", 7.17f, -0.2f, 1.9f, 0, 0, kPi, 0.7f},
    {"garage_poster3.plz|L", "garage_poster.mlz", -7.17f, 2.0f, 1.9f, 0, 0, 0, 0.7f},
    {"garage_audio.plz|L", "garage_audio.mlz", 1.66f, -7.028f, 1.7f, 0, 0, 0, 0.59f},
};
