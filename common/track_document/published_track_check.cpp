/*
 * Runs a published track through a series of checks and returns the reason of the first one that
 * fails, or no value when all pass, leaving the reading of theme, area and roads to the track
 * document readers.
 */
#include "common/track_document/published_track_check.h"

#include "common/track_document/track_document.h"
#include "platform/base/json.h"

std::optional<std::string> published_track_refusal(const Json& published, size_t textBytes,
                                                   const PublishedTrackThemeKnown& themeKnown) {
  // For anything but an object, end() is only a placeholder: the test below stops at is_object()
  // before comparing it.
  const auto document = published.is_object() ? published.find("track_data") : published.end();
  if (!published.is_object() || document == published.end() || !document->is_object()) {
    return "no \"track_data\" document";
  }
  const std::optional<std::string> theme = track_document_theme(*document);
  if (!theme) return "no theme name";
  if (!themeKnown(*theme)) return "its theme " + *theme + " is not in the bundle";
  if (!track_document_area(*document)) return "its \"area\" is not readable";
  if (!track_document_roads(*document)) return "its \"road\" is not a list of roads";
  if (textBytes > kPublishedTrackMaxBytes) return std::to_string(textBytes) + " bytes";
  return std::nullopt;
}
