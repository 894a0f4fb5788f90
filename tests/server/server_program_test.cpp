// The game server program as `make server` starts it: on loopback only, over HTTPS with the
// authority of its first start, its state kept in its data folder across a restart, and stopped
// cleanly by Ctrl-C.
#include "tests/support/server_program.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/paths.h"
#include "tests/support/temp_dir.h"

namespace {
namespace server_program_test {

// The mask drops the file type, so a folder whose st_mode is 040700 gives 0700. A path that cannot
// be read gives 0, which fails the comparisons below, as they all expect a nonzero mode. stat
// follows links, so a link gives its target's mode.
unsigned mode_of(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// GET or POST of a path on the server, trusting the authority file alone; null when the request
// fails (a refused certificate among others).
Json ask(const ServerProgram& server, const std::string& method, const std::string& path,
         const httplib::Params& params, const std::string& trusted) {
  // A new client for each call means a new connection and a new certificate check, so no answer
  // rests on trust gained by an earlier call.
  httplib::SSLClient client("127.0.0.1", server.port());
  client.set_ca_cert_path(trusted.c_str());
  client.enable_server_certificate_verification(true);
  client.set_connection_timeout(10);
  httplib::Result result = method == "GET" ? client.Get(("/" + path).c_str(), params, httplib::Headers())
                                           : client.Post(("/" + path).c_str(), params);
  // The result is tested before its status is read, as a failed request holds no response. Any
  // status but 200 gives null as well.
  if (!result || result->status != 200) return Json();
  // With exceptions off, a malformed body gives a discarded value, which is neither null nor an
  // object.
  return Json::parse(result->body, nullptr, false);
}

std::string file_text(const std::string& path) {
  std::string text;
  path_read_file(path, &text);
  return text;
}

TEST(ServerProgram, ServesTheDefaultTracksOverHttpsAndKeepsItsStateAcrossARestart) {
  TempDir folder("server_program");
  const std::string data = folder.path() + "/data";
  // These outlive the block below, because the second start is checked against what the first one
  // handed out.
  std::string authority;
  std::string player;
  std::string key;
  int port = 0;
  {
    // Port 0 leaves the choice to the system; the port really taken is read back and asked for
    // again at the restart.
    ServerProgram server(data, 0);
    ASSERT_TRUE(server.started()) << server.output();
    port = server.port();
    authority = server.authorityFile();
    EXPECT_EQ(server.baseAddress(), "https://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(authority, data + "/authority.pem");
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(data + "/authority-key.pem"), 0600u);

    const Json featured = ask(server, "GET", "tracks/featured", {}, authority);
    ASSERT_TRUE(featured.is_object()) << server.output();
    ASSERT_EQ(featured["tracks"].size(), 4u);
    EXPECT_EQ(featured["tracks"][0]["author"], "Dustrek");
    // The same request has just succeeded with the server's own authority, so a null here comes
    // from the changed trust file and not from a server that is down.
    EXPECT_TRUE(ask(server, "GET", "tracks/featured", {}, "/etc/ssl/certs/ca-certificates.crt").is_null())
        << "the certificate is the local authority's, which no public store trusts";

    const Json added = ask(server, "POST", "player/add_player", {}, authority);
    ASSERT_EQ(added.value("code", -1), 0) << added.dump();
    player = std::to_string(added["server_id"].get<int64_t>());
    key = added["auth_key"];
    EXPECT_EQ(key.size(), 32u);

    // The first server has to be gone before the second starts, as both use the same folder and
    // port.
    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_NE(server.output().find("Dustrek game server stopped."), std::string::npos) << server.output();
  }
  const std::string authorityBefore = file_text(authority);
  ServerProgram again(data, port);
  ASSERT_TRUE(again.started()) << again.output();
  EXPECT_EQ(again.port(), port);
  EXPECT_EQ(file_text(authority), authorityBefore) << "the authority is made once";
  // Publishing the default tracks again at the second start would make more than 4 of them here.
  EXPECT_EQ(ask(again, "GET", "tracks/featured", {}, authority)["tracks"].size(), 4u) << "published once";
  EXPECT_EQ(ask(again, "GET", "player/check_stats_and_rewards", {{"player_id", player}, {"auth_key", key}},
                authority)
                .value("code", -1),
            0)
      << "the player added before the restart is known";
  // The same player with a wrong key gets 103, which shows that the 0 above depends on the key
  // kept from the first run.
  EXPECT_EQ(ask(again, "GET", "player/check_stats_and_rewards",
                {{"player_id", player}, {"auth_key", "guess"}}, authority)
                .value("code", -1),
            103);
}

TEST(ServerProgram, RefusesEveryAddressButLoopback) {
  TempDir folder("server_program");
  // The two wildcard addresses, a private network address and a host name: none of them is a
  // loopback address.
  for (const char* address : {"0.0.0.0", "192.168.1.20", "::", "example.com"}) {
    ServerProgram server(folder.path(), 0, {"--address", address});
    EXPECT_FALSE(server.started()) << address;
    EXPECT_EQ(server.wait(), 2) << address;
    EXPECT_NE(server.output().find("not a loopback address"), std::string::npos) << server.output();
  }
  // The data folder here is the temporary folder itself, which exists already, so the test looks
  // for a file the server would have made in it.
  EXPECT_FALSE(path_exists(folder.path() + "/authority.pem")) << "refused before anything was made";
}

TEST(ServerProgram, HelpPrintsTheUsageAndExitsWithoutAnError) {
  TempDir folder("server_program");
  ServerProgram server(folder.path() + "/data", 0, {"--help"});
  EXPECT_FALSE(server.started());
  EXPECT_EQ(server.wait(), 0);
  EXPECT_NE(server.output().find("usage: "), std::string::npos) << server.output();
  EXPECT_NE(server.output().find("--data FOLDER"), std::string::npos) << server.output();
  EXPECT_FALSE(path_exists(folder.path() + "/data"));
}

// A second server on the port of a running one is refused before it writes anything, and the
// running one goes on answering alone: the port is never shared.
TEST(ServerProgram, APortInUseIsRefusedBeforeAnythingIsWritten) {
  TempDir folder("server_program");
  ServerProgram first(folder.path() + "/first", 0);
  ASSERT_TRUE(first.started()) << first.output();
  const std::string other = folder.path() + "/other";
  // It gets a data folder of its own, so the port is the only thing the two servers contend for.
  ServerProgram second(other, first.port());
  EXPECT_FALSE(second.started());
  EXPECT_NE(second.wait(), 0);
  EXPECT_NE(
      second.output().find("cannot listen on 127.0.0.1 port " + std::to_string(first.port()) + ": in use"),
      std::string::npos)
      << second.output();
  EXPECT_FALSE(path_exists(other)) << "nothing written";
  // Were the port shared, a single request could reach the first server by luck. Each round
  // connects anew and trusts only the first server's authority, so a connection that went
  // elsewhere would fail and count 0 tracks.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ask(first, "GET", "tracks/featured", {}, first.authorityFile())["tracks"].size(), 4u) << i;
  }
}

// A data folder made beforehand (as mkdir makes one) and everything in it become the owner's alone
// at the start, and what the server writes there is too: its database holds every player's key.
TEST(ServerProgram, TheDataFolderIsMadeTheOwnersAlone) {
  TempDir folder("server_program");
  const std::string data = folder.path() + "/data";
  std::filesystem::create_directories(data + "/old");
  std::ofstream(data + "/notes.txt") << "kept";
  std::ofstream(data + "/old/run.log") << "kept";
  // The modes are set outright, since those given at creation depend on the umask. Each one grants
  // group and others something the start must take away: 0777 has to become 0700, and 0666 has to
  // become 0600.
  std::filesystem::permissions(data, std::filesystem::perms(0755));
  std::filesystem::permissions(data + "/old", std::filesystem::perms(0777));
  std::filesystem::permissions(data + "/notes.txt", std::filesystem::perms(0644));
  std::filesystem::permissions(data + "/old/run.log", std::filesystem::perms(0666));

  ServerProgram server(data, 0);
  ASSERT_TRUE(server.started()) << server.output();
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(data + "/old"), 0700u);
  size_t files = 0;
  // The walk runs while the server is up, so it also covers files that exist only while the
  // database is open.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(mode_of(entry.path()), 0600u) << entry.path();
  }
  // A lower bound, as the database may keep side files next to it. It also stops the loop from
  // passing because it found nothing to check.
  EXPECT_GE(files, 5u) << "the notes, the log, the database and the authority's two files";
  EXPECT_EQ(mode_of(data + "/game_server.sqlite3"), 0600u);
  EXPECT_EQ(mode_of(data + "/authority.pem"), 0600u);
  EXPECT_EQ(file_text(data + "/notes.txt"), "kept");
}

// A data folder the server cannot make its owner's alone stops it, saying why, before it writes.
TEST(ServerProgram, ADataFolderThatCannotBeMadePrivateStopsTheStart) {
  TempDir folder("server_program");
  const std::string file = folder.path() + "/a_file";
  std::ofstream(file) << "not a folder";
  const std::string linked = folder.path() + "/linked";
  std::filesystem::create_directories(linked);
  // The link bears the database's name and leads out of the data folder. Opening it would write
  // into a_file, and tightening modes through it would turn that file's 0644 into 0600; the checks
  // after the loop would show either.
  std::filesystem::create_symlink(file, linked + "/game_server.sqlite3");
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  const struct {
    std::string data;
    const char* why;
  } cases[] = {{file, "is not a folder"}, {linked, "holds the link"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ServerProgram server(c.data, 0);
    EXPECT_FALSE(server.started());
    // Waiting for the exit first means the output searched next is that of a finished run.
    EXPECT_NE(server.wait(), 0);
    EXPECT_NE(server.output().find(c.why), std::string::npos) << server.output();
  }
  EXPECT_EQ(file_text(file), "not a folder");
  EXPECT_EQ(mode_of(file), 0644u) << "a linked file is left as it is";
  EXPECT_FALSE(path_exists(linked + "/authority.pem"));
}

}  // namespace server_program_test
}  // namespace
