#pragma once

// `dustrek --editor-frame <track> <png>`: one editor frame of a track document, drawn on a headless
// context and written to a PNG, for eyes and tests.

struct EditorFrameRequest {
  const char* track_path;  // both null when "--editor-frame" lacks its two paths
  const char* png_path;
};
// Whether the command line asks for a frame, and the two paths after "--editor-frame".
bool editor_frame_requested(int argc, char** argv, EditorFrameRequest* request);

// Opens the track (a document, or one held under "track_data") in the editor with its opening
// camera, draws one frame of width x height pixels and writes it. The exit code: 0 when the PNG was
// written, 1 when the track cannot be read or opened or the file cannot be written, 2 without paths.
int editor_frame_run(const EditorFrameRequest& request, int width, int height);
