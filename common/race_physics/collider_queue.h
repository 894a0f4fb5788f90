#pragma once

#include <cstdint>

// Static triangle-mesh colliders whose trees and edge angles are made on worker threads while the
// track load goes on: a queue holds the welded meshes, its workers make the shapes, and the colliders
// enter the world in the order they were queued, so that the world is the one a single thread builds.
// Queueing, adding to the world and destroying are the main thread's.

class IndexedTriangleMesh;
struct ColliderQueue;

ColliderQueue* phys_collider_queue_create();
// Queues a collider of the mesh (taken over), its surface material and friction; a deck collider gets
// the road-deck tag.
void phys_collider_queue_push(ColliderQueue* queue, IndexedTriangleMesh* mesh, uint8_t material,
                              float friction, bool deck);
// How many colliders are queued.
uint32_t phys_collider_queue_size(const ColliderQueue* queue);
// Starts the workers on what is queued; nothing may be queued after.
void phys_collider_queue_start(ColliderQueue* queue);
// Makes what the workers have not taken (all of it when none could start), waits for them and puts the
// colliders queued before the end-th (from the first not added yet) into the race's world in their
// order.
void phys_collider_queue_add_to_world(ColliderQueue* queue, uint32_t end);
// Waits for the workers and frees the queue with whatever never entered the world.
void phys_collider_queue_destroy(ColliderQueue* queue);
