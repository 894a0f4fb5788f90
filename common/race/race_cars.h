#pragma once

// The player slots of a race: each slot's on-screen controls and car, made by the track load from the
// race screen's active car, put back at the start by the race reset and replaced when the player
// changes cars. Main thread only; everything lives in race_state.

// Controls and a car for every slot (the track load, after the vegetation, before the scenery).
void race_create_player_slots();

// Destroys the slots' cars and controls; nothing for a slot without them.
void race_destroy_player_slots();

// The race reset's part for the cars: every slot's car at road 0's start with the condition the race
// screen gives, no contact, checkpoints, finish, speed, jumps or replay samples, the camera behind it.
void race_reset_cars();

// Rebuilds the player cars from the active car and resets the race; nothing during the countdown or
// the running race, or without a loaded track. Asks for a pause picture of the new car.
void race_setup_player_car();
