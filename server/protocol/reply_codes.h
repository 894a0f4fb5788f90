#pragma once

// The "code" of a game-server reply: 0 is success, any other a failure whose "message" the player
// may read.
inline constexpr int kReplyOk = 0;
// "track/publish": the player already published a track of that title.
inline constexpr int kReplyTitleTaken = 100;
// The request named a player or a social account with a key or token the server does not know.
inline constexpr int kReplyUnknownCredentials = 103;
// "player/check_player": the social account has no player yet.
inline constexpr int kReplyNotRegistered = 104;
// "player/register": the social account belongs to another player.
inline constexpr int kReplyAlreadyRegistered = 108;
// A name, title or value the server refuses.
inline constexpr int kReplyInvalid = 109;
// The track or player asked for is not there.
inline constexpr int kReplyNotFound = 110;
// "track/publish": the game could not read the published track, so it is not stored.
inline constexpr int kReplyTrackUnreadable = 111;
