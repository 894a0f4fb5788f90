#pragma once

// The race's contact-added callback, installed by the track load: a contact on a road deck's
// triangle gets the internal-edge correction, so a car crossing a shared edge of the deck keeps its
// speed instead of being thrown up by the edge.

struct ManifoldPoint;
struct CollisionObjectRef;

bool race_contact_added(ManifoldPoint& point, const CollisionObjectRef* ref0, int part0, int index0,
                        const CollisionObjectRef* ref1, int part1, int index1);
