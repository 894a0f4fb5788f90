#include "app/editor/editor_detail_screen.h"

EditorDetailScreen::EditorDetailScreen(const Json& track)
    : StandInScreen(stand_in_full_screen(), "EditorDetailScreen") {
  setDetail(stand_in_describe(track));
}
