#pragma once

#include "common/texture/texture_cache.h"

struct Mesh;

// What the garage scene loaded itself and frees at teardown. Its textures are loaded without the
// texture cache, once per description; its meshes come from the mesh cache, and those that were not
// cached before the scene asked are released one by one at teardown. Main (GL) thread only.

// The texture of the description, loaded on first use (a texture that cannot be loaded stops the
// program, as texture_get does). A copy is returned: the table moves as it grows.
TextureInfo garage_texture(const char* desc);

// The cached mesh of the file, loaded and put on the GPU when missing.
Mesh* garage_mesh(const char* file_name);

// Deletes the scene's textures and releases the meshes it brought into the cache.
void garage_release_resources();

// How many textures and meshes the scene holds as its own.
int garage_owned_texture_count();
int garage_owned_mesh_count();
