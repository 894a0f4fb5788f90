#pragma once

#include <string>
#include <vector>

// Checks the bundle folder and returns one line per fault (empty when it is whole):
// - every JSON file (in every subfolder) parses;
// - every text value that names a file by its extension (".png", ".plz", ".mlz", ".json", ".dist",
//   ".font", ...; texture flags after a bar are dropped) names a file of the bundle, except the sprite
//   names in the "frames" of sprite sheets; member names that name a model (".mlz", as in the
//   collision table and the editor's thumbnail cameras) too;
// - every theme of resources.json has the shadow sprite "<tree>_shadow<0..9>.png" of each of its
//   trees in the atlas description of each daytime that has one, a tree of each name that the
//   vegetation groups plant, and a thumbnail camera in "editor-thumbs.json" for the first model of
//   every object of the editor's picker groups;
// - every theme has the models the track editor places itself ("start", "cil" and "check", each with
//   the gate models "start8.mlz" to "start16.mlz", "bounds" and "podsloupek"), and the bundle has the
//   editor's "transition_bg.jpg", the electric poles' second cross-arm "electric_pole_handle.mlz" and
//   the images of the editor's handles, whose sizes its hit tests measure;
// - every road surface's "auto_rough" names a ground surface ("surfaces") of its theme;
// - the list of the UI's pictures "ui_images.json" is there and reads, and every picture it names is
//   there at 1x and @2x;
// - every code of "countries.json", and "xx" (no country), has its flag (the lower-cased code) at
//   1x and @2x.
std::vector<std::string> bundle_check(const std::string& bundle_dir);
