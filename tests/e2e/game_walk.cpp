/*
 * Collects timed taps, keys, text, gamepad input and picture requests into a JSON script, plays it
 * in the headless game, then judges the log and the pictures. The scenario functions append steps
 * to a GameWalk at fixed times, counted in seconds of the run. GameWalk::run writes the script and
 * starts the game; the checks come after it, because they read the pictures that run leaves
 * behind. The list of picture files links both halves: old files are deleted before a run and
 * expected again afterwards.
 */
#include "tests/e2e/game_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/base/paths.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/published_track.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/test_game_server.h"

namespace {

// The path is relative, so the pictures land under the directory the test runs in. The soak test
// writes its logs to the same folder and relies on writeScript having made it.
constexpr const char* kPictureFolder = "game_walk";

// Lines a clean walk never logs: the reports of --walk-report but the alerts (their captions and
// messages decide), the program's own complaints, the error alerts' texts and the leak check's
// report (one line a leak).
const char* const kErrorTexts[] = {
    "missing picture", "missing text",   "cannot be read", "cannot write",   "the track cannot be raced",
    "is not a JSON",   "request failed", "LeakSanitizer",  "Direct leak of", "Indirect leak of",
};

// Alert captions and messages that tell of an error.
const std::regex kErrorAlert(
    R"(alert shown: "(error|ERROR)|alert shown: .*(error|failed|unreachable|cannot|try again))",
    std::regex::icase);

}  // namespace

// The step is the game time of one frame and must not be zero, since run divides by it. The route
// starts every picture name and the script name, so two walks with the same route overwrite each
// other's files.
GameWalk::GameWalk(std::string route, double step) : route_(std::move(route)), step_(step) {}

void GameWalk::tap(double at, int x, int y) { event({{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}); }

void GameWalk::tap(double at, const WalkPlace& place) { tap(at, place.x, place.y); }

void GameWalk::key(double at, const std::string& key) { event({{"at", at}, {"type", "key"}, {"key", key}}); }

void GameWalk::text(double at, const std::string& text) {
  event({{"at", at}, {"type", "text"}, {"text", text}});
}

void GameWalk::padPress(double at, const std::string& button) {
  event({{"at", at}, {"type", "pad_press"}, {"button", button}});
}

// Goes between a tap that makes the game ask the server and the picture of the result, so that a
// slow reply does not leave the picture showing the screen before it.
void GameWalk::awaitReplies(double at) { event({{"at", at}, {"type", "await_replies"}}); }

// Every step ends up here, in call order; nothing sorts the steps by time. Scenarios call it
// directly for events without a method of their own, such as pad_attach and pad_driver.
void GameWalk::event(const Json& event) { events_.push_back(event); }

// Notes the file for the later check as well as asking the game for it. Route "soak_killed" and
// screen "results" give game_walk/soak_killed_results.png, and the soak test waits for the end of
// that name in the log to kill the game. A screen name used twice in one walk leaves one file.
void GameWalk::picture(double at, const std::string& screen) {
  const std::string file = std::string(kPictureFolder) + "/" + route_ + "_" + screen + ".png";
  pictures_.push_back(file);
  event({{"at", at}, {"type", "picture"}, {"file", file}});
}

std::string GameWalk::writeScript(const std::string& home) const {
  path_make_dirs(kPictureFolder);
  // A picture left by an earlier run would otherwise pass for one this run failed to take.
  // Removing a file that does not exist does no harm.
  for (const std::string& file : pictures_) std::remove(file.c_str());
  const std::string script = home + "/walk_" + route_ + ".json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the game is started to read it.
  std::ofstream(script) << Json(events_).dump();
  return script;
}

ProgramOutput GameWalk::run(double seconds, const std::string& arguments, const std::string& home,
                            const std::string& kill_at) const {
  const std::string script = writeScript(home);
  // Rounded, not truncated: 100 s at 0.2 s a frame is 500 frames, but a quotient such as 0.6 / 0.2
  // comes out just under 3 in doubles and would lose a frame.
  const int frames = static_cast<int>(std::lround(seconds / step_));
  // std::to_string writes six decimals, so a finer step reaches the game rounded. The script path
  // is in single quotes and must not contain one; the extra arguments are passed on as they are.
  // The leak check is on because game_walk_faults looks for its report lines.
  return run_headless_game("--walk-report --frame-step " + std::to_string(step_) + " --frames " +
                               std::to_string(frames) + " --input-script '" + script + "' " + arguments,
                           home, kill_at, LeakCheck::kOn);
}

// The last tap falls 5.5 s after the start, and callers plan their next step from that: started at
// 16 it taps race at 21.5, started at 26.5 at 32. It expects a profile that still has to buy its
// first car.
void walk_first_car_and_race(GameWalk& walk, double at, const std::string& welcome,
                             const FirstCarPlaces& places) {
  walk.picture(at, welcome);
  walk.tap(at + 0.5, places.welcomeContinue);
  walk.tap(at + 2, places.buyCar);
  walk.tap(at + 3.5, places.confirm);
  walk.tap(at + 5.5, places.race);
}

// Returns a time just after the last step, which a caller can use as the length of the run or the
// start of further steps.
double walk_hot_seat(GameWalk& walk, const HotSeatPlaces& places) {
  // Attached well before the first race, because each turn is paused with the pad's start button.
  walk.event({{"at", 0.5}, {"type", "pad_attach"}});
  walk.tap(6, places.multiplayer);
  walk.picture(8, "lobby");
  const char* names[] = {"Ann", "Bo", "Cy"};
  for (int i = 0; i < 3; ++i) {
    // The three players start at 8.5, 12 and 15.5, so the last dialog is confirmed at 17.5, before
    // the lobby picture at 19.
    const double at = 8.5 + 3.5 * i;
    walk.tap(at, places.addPlayer);
    walk.tap(at + 1, places.nickname);
    walk.text(at + 1.5, names[i]);
    // Taken between typing the name (+1.5) and confirming (+2), so the dialog is still open with
    // its text filled in.
    if (i == 2) walk.picture(at + 1.8, "new_player");
    walk.tap(at + 2, places.dialogAdd);
  }
  walk.picture(19, "lobby_three_players");
  walk.tap(20, places.chooseStage);
  walk.picture(21.5, "stages");
  walk.tap(22, places.firstStage);
  walk.picture(23, "stage");
  walk.tap(23.5, places.stageRaceNow);
  walk_first_car_and_race(walk, 26.5, "garage_welcome", places.garage);
  // The turns start at 38, 49 and 60, and each is quit from the pause screen instead of being
  // driven to the end. The race and the pause are pictured in the first turn alone.
  for (int turn = 0; turn < 3; ++turn) {
    const double at = 38 + 11 * turn;
    walk.picture(at, "turn_" + std::to_string(turn + 1));
    walk.tap(at + 1, places.turnRight);
    if (turn == 0) walk.picture(at + 4, "race");
    walk.padPress(at + 5, "start");
    if (turn == 0) walk.picture(at + 6.5, "pause");
    walk.tap(at + 7, places.quit);
    walk.picture(at + 9, "turn_" + std::to_string(turn + 1) + "_over");
    if (turn < 2) walk.tap(at + 10, places.turnRight);
  }
  // This is the third turn's tap at 60 + 10, left out of the loop because it is followed by the
  // results and not by another turn.
  walk.tap(70, places.turnRight);
  walk.picture(72, "results");
  walk.tap(73, places.turnLeft);
  walk.picture(75, "lobby_again");
  return 76;
}

// Plays from the home screen through the purchase of a car, an upgrade and a paint visit to a
// driven stage, then on to the next stage's pre-race screen. The steps use absolute times, so the
// walk has to start with the game itself.
double walk_career(GameWalk& walk, const CareerPlaces& places) {
  walk.picture(3.5, "home");
  walk.tap(4, places.career);
  walk.picture(7, "seasons");
  walk.tap(8, places.season);
  walk.picture(10, "events");
  walk.tap(11, places.event);
  walk.picture(13, "event");
  walk.tap(14, places.startRally);
  walk.picture(17.5, "garage_welcome");
  walk.tap(18, places.garage.welcomeContinue);
  walk.picture(19.2, "garage_cars");
  walk.tap(19.5, places.garage.buyCar);
  walk.picture(20.7, "garage_car_purchase");
  walk.tap(21, places.garage.confirm);
  walk.picture(22.5, "garage_car_owned");
  walk.tap(23, places.upgrade);
  walk.picture(24.7, "garage_upgrade");
  walk.tap(25, places.panelPurchase);
  walk.picture(26.7, "garage_upgrade_purchase");
  walk.tap(27, places.garage.confirm);
  walk.picture(29, "garage_upgrade_mounted");
  walk.tap(30, places.beside);
  walk.tap(31.5, places.paint);
  walk.picture(33, "garage_paint");
  walk.tap(33.5, places.panelNext);
  walk.picture(35, "garage_paint_next");
  walk.tap(35.5, places.beside);
  walk.tap(37, places.garage.race);
  walk.picture(40, "race_prerace");
  walk.event({{"at", 40.5}, {"type", "pad_attach"}});
  walk.tap(42, places.raceNow);
  walk.picture(45, "race_control_chooser");
  walk.tap(46, places.chooseControls);
  walk.picture(49, "race_start");
  walk.padPress(50, "a");
  walk.padPress(50.5, "a");
  // From here to 132 the script holds no input, only a picture; the long gap is the time the stage
  // needs to be driven. Shortening it would put the standings picture in the middle of the race.
  walk.event({{"at", 51}, {"type", "pad_driver"}});
  walk.picture(56, "race_driving");
  walk.picture(132, "rally_standings");
  walk.tap(133, places.stageResults);
  walk.picture(135, "rally_stage_results");
  walk.tap(136, places.nextStage);
  walk.picture(140, "race_prerace_next_stage");
  return 141;
}

// Its last step is the picture at 73, and as it returns no time, a caller adding steps has to
// start after that, as the soak test does at 74.
void walk_published_track_race(GameWalk& walk, bool newPlayer) {
  walk.picture(3.5, "home");
  walk.tap(4, walk_places::kTracksX, walk_places::kHomeRowY);
  walk.awaitReplies(5);
  walk.picture(7, "browser");
  walk.tap(8, walk_places::kTrackCardX, walk_places::kTrackCardY);
  walk.awaitReplies(9);
  walk.picture(11, "detail");
  walk.tap(12, walk_places::kStartNowX, walk_places::kStartNowY);
  // Both branches tap race at 21.5, the first as 16 + 5.5, so the steps after them share one
  // timetable. A profile that already owns a car must take the second, which has no purchase
  // steps.
  if (newPlayer) {
    walk_first_car_and_race(walk, 16);
  } else {
    walk.picture(16, "garage");
    walk.tap(21.5, walk_places::kRaceX, walk_places::kRaceY);
  }
  walk.picture(23.5, "prerace");
  walk.event({{"at", 24}, {"type", "pad_attach"}});
  walk.padPress(26, "a");
  walk.padPress(26.5, "a");
  walk.event({{"at", 27}, {"type", "pad_driver"}});
  walk.picture(35, "race");
  walk.picture(68, "results");
  walk.tap(70, walk_places::kResultsQuitX, walk_places::kResultsQuitY);
  walk.awaitReplies(71);
  walk.picture(73, "detail_after_race");
}

// Starts on the home screen and ends there, so another walk from the home row can begin at the
// returned time: called with 4, it takes its last picture at 19.5 and returns 20.
double walk_sign_in_and_register(GameWalk& walk, double at) {
  walk.tap(at, walk_places::kSignInX, walk_places::kHomeRowY);
  walk.picture(at + 2, "sign_in");
  walk.tap(at + 2.5, walk_places::kDialogRightX, walk_places::kDialogRowY);
  walk.awaitReplies(at + 3.5);
  walk.picture(at + 5, "registration");
  walk.tap(at + 5.5, walk_places::kAlertButtonX, walk_places::kCountryBarY);
  walk.picture(at + 7.5, "country_picker");
  walk.tap(at + 8, walk_places::kAlertButtonX, walk_places::kAlbaniaY);
  walk.picture(at + 10, "registration_country");
  walk.tap(at + 10.5, walk_places::kDialogRightX, walk_places::kDialogRowY);
  walk.awaitReplies(at + 11.5);
  walk.picture(at + 13, "registered");
  walk.tap(at + 13.5, walk_places::kAlertButtonX, walk_places::kDialogRowY);
  walk.picture(at + 15.5, "home_registered");
  return at + 16;
}

// Starts on the home screen with a profile that owns no car, since the test race goes through the
// first purchase. All times are offsets from the start, and the result is one second after the
// last picture.
double walk_build_and_publish_track(GameWalk& walk, double at, const std::string& title) {
  // The own-track browser's CREATE and first card; the editor's right menu with its close, save
  // and test race.
  constexpr int kCreateX = 1008, kCreateY = 620;
  constexpr int kOwnCardX = 230, kOwnCardY = 460;
  constexpr int kRightMenuX = 1215, kRightMenuY = 55, kCloseY = 150, kSaveY = 445, kTestY = 543;
  // The pre-race view's back and its question's EDITOR.
  constexpr int kPreRaceBackX = 40, kPreRaceBackY = 30;
  constexpr int kToEditorX = 426;
  // The own track's detail: its title, location and type fields and PUBLISH; the map at Stockholm
  // (the whole world shown, the equator in the middle of the map above the bar) and its DONE; the
  // type dialog's second type and CLOSE; the checklist's and the consent's PUBLISH.
  constexpr int kFieldX = 490, kTitleY = 177, kLocationY = 269, kTypeY = 346;
  constexpr int kPublishX = 414, kPublishY = 622;
  constexpr int kStockholmX = 704, kStockholmY = 48;
  constexpr int kMapDoneX = 1047, kMapDoneY = 622;
  constexpr int kSecondTypeY = 297, kTypeCloseY = 621;
  constexpr int kConfirmPublishX = 850, kConfirmPublishY = 630;

  const double t = at;
  walk.tap(t, walk_places::kEditorX, walk_places::kHomeRowY);
  walk.picture(t + 2.5, "own_tracks_new");
  walk.tap(t + 3, kCreateX, kCreateY);
  walk.picture(t + 10, "editor");
  walk.tap(t + 11.5, kRightMenuX, kRightMenuY);
  walk.picture(t + 12.5, "editor_menu");
  // Save and test are tapped with the menu opened once. The editor shown after the test race needs
  // the menu opened again before its close button can be reached.
  walk.tap(t + 13, kRightMenuX, kSaveY);
  walk.tap(t + 14, kRightMenuX, kTestY);
  walk.picture(t + 21.5, "test_garage");
  // These four taps keep the spacing of walk_first_car_and_race started at t + 21.5.
  walk.tap(t + 22, walk_places::kContinueX, walk_places::kContinueY);
  walk.tap(t + 23.5, walk_places::kBuyCarX, walk_places::kBuyCarY);
  walk.tap(t + 25, walk_places::kConfirmX, walk_places::kConfirmY);
  walk.tap(t + 27, walk_places::kRaceX, walk_places::kRaceY);
  walk.picture(t + 29.5, "test_prerace");
  walk.event({{"at", t + 30}, {"type", "pad_attach"}});
  walk.padPress(t + 32, "a");
  walk.padPress(t + 32.5, "a");
  walk.event({{"at", t + 33}, {"type", "pad_driver"}});
  walk.picture(t + 53, "test_race");
  walk.picture(t + 65, "test_race_finish");
  walk.tap(t + 71, kPreRaceBackX, kPreRaceBackY);
  walk.picture(t + 72.5, "editor_or_menu");
  walk.tap(t + 73, kToEditorX, walk_places::kDialogRowY);
  walk.picture(t + 81, "editor_again");
  walk.tap(t + 81.5, kRightMenuX, kRightMenuY);
  walk.tap(t + 82.5, kRightMenuX, kCloseY);
  walk.picture(t + 88, "own_tracks");
  walk.tap(t + 88.5, kOwnCardX, kOwnCardY);
  walk.picture(t + 92, "detail");
  walk.tap(t + 92.5, kFieldX, kTitleY);
  walk.text(t + 93, title);
  walk.tap(t + 94.5, kFieldX, kLocationY);
  walk.tap(t + 96.5, kStockholmX, kStockholmY);
  walk.picture(t + 98, "location");
  walk.tap(t + 98.5, kMapDoneX, kMapDoneY);
  walk.tap(t + 100.5, kFieldX, kTypeY);
  walk.picture(t + 102, "track_type");
  walk.tap(t + 102.5, walk_places::kAlertButtonX, kSecondTypeY);
  walk.tap(t + 104, walk_places::kAlertButtonX, kTypeCloseY);
  walk.picture(t + 105.5, "detail_filled");
  walk.tap(t + 106, kPublishX, kPublishY);
  walk.picture(t + 108, "checklist");
  // The checklist and the consent have their PUBLISH at the same place, so this tap is repeated at
  // t + 111, once the second dialog has been pictured.
  walk.tap(t + 108.5, kConfirmPublishX, kConfirmPublishY);
  walk.picture(t + 110.5, "consent");
  walk.tap(t + 111, kConfirmPublishX, kConfirmPublishY);
  walk.awaitReplies(t + 112);
  walk.picture(t + 114, "published");
  walk.tap(t + 114.5, walk_places::kAlertButtonX, walk_places::kDialogRowY);
  walk.picture(t + 118, "own_tracks_published");
  return t + 119;
}

// False means the track itself could not be served, and the leaderboard rows are then not set
// either.
bool serve_walk_track(TestGameServer& server) {
  if (!serve_published_track(server, "9001")) return false;
  server.setReplyFields("track/leaderboard",
                        {{"track_leaderboard",
                          {{{"time", 3120}, {"player_alias", "Bo"}, {"player_country", "NO"}},
                           {{"time", 3377}, {"player_alias", "Cy"}, {"player_country", "SE"}}}}});
  return true;
}

// Returns whole lines, in log order, so that a caller can sort them further; the soak test excuses
// alerts in its faulty rounds but not missing pictures or leaks.
std::vector<std::string> game_walk_faults(const std::string& log) {
  std::vector<std::string> faults;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // The last line may lack its newline, for instance when the game was killed; it is still
    // checked.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    bool fault = std::regex_search(line, kErrorAlert);
    // These texts are matched with their case, unlike the alerts, so "Indirect leak of" is not
    // covered by "Direct leak of" and needs its own entry. A line that matches several texts is
    // reported once.
    for (const char* text : kErrorTexts) fault = fault || line.find(text) != std::string::npos;
    if (fault) faults.push_back(line);
  }
  return faults;
}

// An empty result means the picture passed; otherwise the text is the failure message.
std::string game_walk_picture_fault(const std::string& file) {
  // Reading a file that is not there stops the program.
  if (!path_exists(file)) return "no picture at " + file;
  std::optional<Image> picture = image_decode(utils_read_file(file), file.c_str());
  if (!picture) return "no picture at " + file;
  // A screen shows its pictures and text; a cover, a blank or a half-drawn frame a few colours.
  const int colours = race_picture_colours(*picture);
  // 39 colours fail and 40 pass.
  if (colours < 40) return file + " shows " + std::to_string(colours) + " colours: a plain screen";
  return "";
}

// Has to follow the run of the same walk. The failures are not fatal, so one run reports every bad
// line and picture together.
void expect_clean_walk(const GameWalk& walk, const std::string& log) {
  for (const std::string& fault : game_walk_faults(log)) ADD_FAILURE() << fault;
  for (const std::string& file : walk.pictures()) {
    const std::string fault = game_walk_picture_fault(file);
    EXPECT_TRUE(fault.empty()) << fault;
  }
}

std::string walk_and_check(const GameWalk& walk, double seconds, const std::string& arguments,
                           const std::string& home) {
  const ProgramOutput run = walk.run(seconds, arguments, home);
  // EXPECT, because gtest's ASSERT can only be used in a function returning void; the log is
  // checked and returned even after a bad exit. A walk that is meant to be killed has to call run
  // and do its own checks.
  EXPECT_EQ(run.exit_code, 0) << game_walk_tail(run.printed);
  expect_clean_walk(walk, run.printed);
  return run.printed;
}

std::string game_walk_tail(const std::string& log, size_t count) {
  // The sizes are unsigned: without the comparison a log shorter than count would wrap round to a
  // huge start and make substr throw. With a count of 2000, a log of 5000 characters is cut from
  // 3000 and one of 500 is returned whole.
  return log.substr(log.size() > count ? log.size() - count : 0);
}
