#include "app/online/track_detail_screen.h"

TrackDetailScreen::TrackDetailScreen(const Json& track)
    : StandInScreen(stand_in_full_screen(), "TrackDetailScreen") {
  setDetail(stand_in_describe(track));
}
