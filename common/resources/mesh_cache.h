#pragma once

#include "common/mesh/mesh.h"
#include "common/microstl/string_hash_map.h"

// The process-wide mesh cache: every ".mlz" model of the bundle is loaded once by file name and
// shared. Main (GL) thread only.
extern StringHashMap<Mesh*, kMeshNameBytes> mesh_cache;

// The cached mesh of the bundle file, loading it when absent (and then, when upload is true, putting
// it on the GPU). A mesh first loaded without upload stays without GL objects. Never null: a missing
// or broken file and a name of 48 characters or more stop the program.
Mesh* res_get_mesh(const char* file_name, bool upload);

// Deletes the cached mesh of the file with its GL objects and drops it from the cache; false when it is
// not cached. Its holders must be gone before. Other cached meshes stay valid.
bool res_release_mesh(const char* file_name);

// Deletes every cached mesh with its GL objects and empties the cache. Every holder of a mesh pointer
// must be gone before: the pointers dangle afterwards.
void res_release_all_meshes();
