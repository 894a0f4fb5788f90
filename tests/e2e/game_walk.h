#pragma once

#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "tests/support/program_output.h"

class TestGameServer;

// A place of the frame that a walk taps.
struct WalkPlace {
  int x, y;
};

// A walk through the game as a player takes it: input events at times on the stepped clock (a frame
// is `step` s however long it takes to draw, so each event meets the same screen on a loaded
// machine) and a picture of each screen reached, written to "game_walk/<route>_<screen>.png"
// next to the test's output. The game runs headless from launch on an empty profile, reporting the
// pictures and texts the bundle lacks.
class GameWalk {
 public:
  GameWalk(std::string route, double step);

  void tap(double at, int x, int y);
  void tap(double at, const WalkPlace& place);
  void key(double at, const std::string& key);
  void text(double at, const std::string& text);
  void padPress(double at, const std::string& button);
  // The events after `at` wait until the game's requests have been answered (in wall time).
  void awaitReplies(double at);
  // Any other event of the input script.
  void event(const Json& event);
  // The frame shown at `at`, as the picture of the screen.
  void picture(double at, const std::string& screen);

  // Runs the game for `seconds` of the stepped clock with the extra arguments, its settings, data and
  // cache below `home`; killed as soon as it logs `kill_at` when one is given, else ended by the
  // sanitizer build's leak check.
  ProgramOutput run(double seconds, const std::string& arguments, const std::string& home,
                    const std::string& kill_at = "") const;

  // The files of the pictures asked for, in order.
  const std::vector<std::string>& pictures() const { return pictures_; }
  // Writes the walk's input script into `home` for a game run in this process and gives its file;
  // the pictures of an earlier walk go.
  std::string writeScript(const std::string& home) const;

 private:
  std::string route_;
  double step_;
  std::vector<std::string> pictures_;
  std::vector<Json> events_;
};

// Where a garage is tapped for a new player's first car: the welcome's CONTINUE, BUY CAR, the
// confirmation's PURCHASE (of a car or an upgrade) and RACE.
struct FirstCarPlaces {
  WalkPlace welcomeContinue, buyCar, confirm, race;
};

// Where the hot-seat walk taps: home's multiplayer; the lobby's ADD PLAYER and CHOOSE STAGE, the
// player dialog's nickname field and its ADD; the stage list's first stage and RACE NOW; the garage;
// the turn view's right button (START NOW, NEXT PLAYER, FINISH SESSION) and left one (CLOSE RACE);
// the pause menu's QUIT.
struct HotSeatPlaces {
  WalkPlace multiplayer, addPlayer, nickname, dialogAdd, chooseStage, firstStage, stageRaceNow;
  FirstCarPlaces garage;
  WalkPlace turnRight, turnLeft, quit;
};

// Where the career walk taps: home's CAREER, the first season's card, the first event's card and the
// event's START RALLY; the garage, its UPGRADE and PAINT, their panel's PURCHASE and next paint, and
// a place beside a panel that closes it; the pre-race view's RACE NOW, the control chooser's CHOOSE
// THIS; the rally standings' SHOW STAGE RESULTS and NEXT STAGE.
struct CareerPlaces {
  WalkPlace career, season, event, startRally;
  FirstCarPlaces garage;
  WalkPlace upgrade, paint, panelPurchase, panelNext, beside;
  WalkPlace raceNow, chooseControls, stageResults, nextStage;
};

// Places on the 1280 x 720 frame of the default phone (667 x 375 points) that several walks tap.
namespace walk_places {
// Home's menu row and its TRACKS.
inline constexpr int kHomeRowY = 650;
inline constexpr int kTracksX = 364;
// The garage: the welcome's "Continue", BUY CAR, the confirmations' PURCHASE; RACE.
inline constexpr int kContinueX = 638, kContinueY = 645;
inline constexpr int kBuyCarX = 1065, kBuyCarY = 645;
inline constexpr int kConfirmX = 850, kConfirmY = 655;
inline constexpr int kRaceX = 1145, kRaceY = 641;
inline constexpr FirstCarPlaces kFirstCar{
    {kContinueX, kContinueY}, {kBuyCarX, kBuyCarY}, {kConfirmX, kConfirmY}, {kRaceX, kRaceY}};
// The online tracks: the browser's first card, the detail's START NOW, the results' QUIT; the
// detail's row: its rating stars and its leaderboard.
inline constexpr int kTrackCardX = 230, kTrackCardY = 480;
inline constexpr int kStartNowX = 1077, kStartNowY = 645;
inline constexpr int kResultsQuitX = 458, kResultsQuitY = 656;
inline constexpr int kRatingX = 458, kLeaderboardX = 730, kDetailRowY = 646;
// Home's sign-in and EDITOR; a two-button dialog's right button (SIGN IN, DONE, PUBLISH's), a
// one-button alert's; the registration's country bar and the country list's fourth row (Albania).
inline constexpr int kSignInX = 1190, kEditorX = 597;
inline constexpr int kDialogRightX = 830, kDialogRowY = 645;
inline constexpr int kAlertButtonX = 640;
inline constexpr int kCountryBarY = 385, kAlbaniaY = 472;
// The status bar's back; a browser's menu button (online and own tracks); the online tracks' list
// menu: its entries' x, NEWEST and YOUR TRACKS.
inline constexpr int kBackX = 50, kBackY = 48;
inline constexpr int kBrowserMenuX = 1214, kBrowserMenuY = 150;
inline constexpr int kListMenuX = 1030, kNewestY = 134, kYourTracksY = 675;
}  // namespace walk_places

// A new player's first car at `at`, when the garage shows: the welcome (pictured as `welcome`)
// funds taken, the first car bought, its RACE; tapped at `places` of the frame.
void walk_first_car_and_race(GameWalk& walk, double at, const std::string& welcome = "garage_welcome",
                             const FirstCarPlaces& places = walk_places::kFirstCar);

// A hot-seat race of three players from home: each added in the lobby, the first stage chosen, the
// first car bought; each turn is started and left through the pause menu's QUIT, FINISH SESSION
// shows the race's results and CLOSE RACE goes back to the lobby. A controller is attached (its
// START pauses). Gives the seconds of the stepped clock the walk takes.
double walk_hot_seat(GameWalk& walk, const HotSeatPlaces& places);

// The career from home: the seasons and events, the garage where the first car is bought, upgraded
// and painted, the first stage's pre-race view, the control chooser a new player meets, the race
// started by a controller and driven to the finish by the reference driver, the standings and the
// stage's results, and the next stage's pre-race view. Gives the seconds of the stepped clock the
// walk takes.
double walk_career(GameWalk& walk, const CareerPlaces& places);

// The online tracks' first track raced from home, each screen pictured: the browser, the card's
// detail (which downloads the track), START NOW into the garage (where a new player buys the first
// car) and its RACE, the pre-race view started by a controller, the race driven to the finish by the
// reference driver, the results' QUIT back to the detail, pictured as "detail_after_race" at 73 s.
// The steps that ask the server wait for its replies.
void walk_published_track_race(GameWalk& walk, bool newPlayer);

// From home at `at`: the sign-in button, the social sign-in offer's SIGN IN (the server is asked
// whether the account has a player), the registration under the game centre's name with Albania
// picked, DONE (the server registers the player) and the alert's OK, each screen pictured
// ("sign_in", "registration", "country_picker", "registration_country", "registered",
// "home_registered"). The steps that ask the server wait for its replies. Gives the time it ends.
double walk_sign_in_and_register(GameWalk& walk, double at);

// From home at `at`, signed in: EDITOR, CREATE, the new track saved and test-raced (the first car
// bought, the reference driver to a valid finish), the editor again and out to the own-track
// browser; the track's detail named `title`, placed at Stockholm and given the second type; PUBLISH
// through the checklist and the consent (the server stores it) and the alert's OK; each screen
// pictured, the last "own_tracks_published". Gives the time it ends.
double walk_build_and_publish_track(GameWalk& walk, double at, const std::string& title);

// Has the test server publish the track the walks race, under the id "9001", with a leaderboard of
// two other drivers; false when the bundle's track cannot be read.
bool serve_walk_track(TestGameServer& server);

// What went wrong in a walk's log: the pictures and texts the bundle lacked, the alerts of an error
// shown, the lines of the walk's list of error texts and the leaks the leak check found; one line
// each, none when the walk was clean.
std::vector<std::string> game_walk_faults(const std::string& log);

// A picture that is not a plain screen: decoded, and showing some tens of colours; empty when it is,
// else why not.
std::string game_walk_picture_fault(const std::string& file);

// Fails the test on every fault of the walk's log and on every picture asked for that is not a
// screen's.
void expect_clean_walk(const GameWalk& walk, const std::string& log);

// Runs the walk (as `GameWalk::run`) and checks what every walk must show: a clean end, no faults
// in the log, and a picture of a screen wherever one was asked for. Gives the log.
std::string walk_and_check(const GameWalk& walk, double seconds, const std::string& arguments,
                           const std::string& home);

// The last `count` bytes of the log, for a failure's message.
std::string game_walk_tail(const std::string& log, size_t count = 6000);
