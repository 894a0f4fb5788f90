#pragma once

// Loads the track document that race_prepare stored (race_state.track) for the current theme,
// daytime, weather, race type and track area: light, roads, collision world with hill colliders,
// segment trees, ground, trees, scenery, gates, road colliders, static physics and the scenery
// batches, whereupon the placed objects whose geometry those hold are freed; then posts
// "kGameBuiltPhysicsAndGeometryNotification". True when race_state holds the loaded track; false
// (logged) when the document was refused, with everything built so far released. The race must be
// empty of a track (fresh, or after race_unload_track).
bool race_load_track();
