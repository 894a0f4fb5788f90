#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "app/player/database.h"
#include "platform/base/log.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_player_store.h"

namespace {

// One committed write, as the writer reports it.
enum class Write : int32_t { CachedTrack, OwnTrack, OwnTrackTime, Record };
struct Report {
  Write kind;
  int64_t value;  // the new row id, or the time just written
};

std::string payload(int64_t n) {
  return "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(300, 'p') + "\"}";
}

// The child: writes to both files without end, reporting each write once the store says it is
// committed. Numbers start at `first` so each round's rows are new.
[[noreturn]] void run_writer(int report_fd, int64_t first) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  log_set_sink([](const char*, void*) {}, nullptr);
  Database db;
  for (int64_t n = first; n < first + 100000; ++n) {
    Report report{static_cast<Write>(n % 4), -1};
    switch (report.kind) {
      case Write::CachedTrack:
        report.value =
            db.insertCachedTrackWithId("c" + std::to_string(n), payload(n), "author", "title") > 0 ? n : -1;
        break;
      case Write::OwnTrack:
        report.value =
            db.insertConstructionTrack({{"title", "own" + std::to_string(n)}, {"data", payload(n)}});
        break;
      case Write::OwnTrackTime:
        report.value = db.updateConstructionTrackWithId(1, {{"time", n}}) ? n : -1;
        break;
      case Write::Record:
        report.value = db.setRecordOnTrack("t" + std::to_string(n), {{"time", n}}, 1, false);
        break;
    }
    if (report.value < 0 || write(report_fd, &report, sizeof report) != sizeof report) _exit(2);
  }
  _exit(0);
}

// Each reported write is in the files.
void expect_reported_rows(const TempPlayerStore& store, const std::vector<Report>& reports) {
  SqliteFile cache(store.cachePath());
  SqliteFile main(store.databasePath());
  EXPECT_EQ(cache.value("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(main.value("PRAGMA integrity_check"), "ok");
  int64_t latest_time = 0;
  for (const Report& report : reports) {
    std::string n = std::to_string(report.value);
    switch (report.kind) {
      case Write::CachedTrack:
        EXPECT_EQ(cache.value("SELECT data FROM track_cache WHERE id = 'c" + n + "'"), payload(report.value));
        break;
      case Write::OwnTrack:
        EXPECT_EQ(
            main.value("SELECT COUNT(*) FROM construction WHERE id = " + n + " AND data LIKE '{\"n\":%'"),
            "1")
            << n;
        break;
      case Write::OwnTrackTime:
        latest_time = std::max(latest_time, report.value);
        break;
      case Write::Record:
        EXPECT_EQ(main.value("SELECT COUNT(*) FROM local_records WHERE id = " + n), "1") << n;
        break;
    }
  }
  // A later update may have been committed without being reported, never an earlier one lost.
  EXPECT_GE(std::stoll(main.value("SELECT time FROM construction WHERE id = 1")), latest_time);
}

TEST(DatabaseCrash, AWriteKilledAtAnyInstantLosesNothing) {
  TempPlayerStore store;
  ASSERT_EQ(store.database().insertConstructionTrack({{"title", "counter"}}), 1);
  store.restart();  // the writers open the files themselves

  std::mt19937 random(0xD1DB);
  std::vector<Report> reports;
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      run_writer(fds[1], int64_t{round + 1} * 1000000);
    }
    close(fds[1]);
    // Let a random number of writes commit, then kill the writer somewhere inside a later one.
    int wanted = std::uniform_int_distribution<int>(1, 40)(random);
    Report report{};
    for (int got = 0; got < wanted && read(fds[0], &report, sizeof report) == sizeof report; ++got) {
      reports.push_back(report);
    }
    usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";
    // Writes reported between the last read and the kill were committed too.
    while (read(fds[0], &report, sizeof report) == sizeof report) reports.push_back(report);
    close(fds[0]);
    expect_reported_rows(store, reports);
  }
  EXPECT_GE(reports.size(), static_cast<size_t>(kRounds));
  // The store opens the files the writers left and finds their rows.
  EXPECT_GT(store.database().getRecordsCount(), 0);
  EXPECT_GT(store.database().getCachedTracks().size(), 0u);
}

// What one of two game instances saw while writing at the same time as the other.
struct WriterTally {
  int failedWrites = 0;
  int missedReads = 0;
};

// The child: waits for the start, then writes `count` records and downloaded tracks of its own,
// reading each record back, and reports its tally.
[[noreturn]] void run_second_instance(int start_fd, int tally_fd, int instance, int count) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  log_set_sink([](const char*, void*) {}, nullptr);
  Database db;
  char go = 0;
  if (read(start_fd, &go, 1) != 0) _exit(2);
  WriterTally tally;
  for (int n = 0; n < count; ++n) {
    const std::string name = std::to_string(instance) + "-" + std::to_string(n);
    if (db.setRecordOnTrack("t" + name, {{"time", 1000 + n}}, 1, false) < 0) ++tally.failedWrites;
    if (db.insertCachedTrackWithId("c" + name, payload(n), "author", "title") < 0) ++tally.failedWrites;
    if (db.getRecordTimeOnTrack("t" + name, 1) != 1000 + n) ++tally.missedReads;
  }
  _exit(write(tally_fd, &tally, sizeof tally) == sizeof tally ? 0 : 3);
}

TEST(DatabaseCrash, TwoInstancesWritingAtOnceLoseNothing) {
  TempPlayerStore store;
  store.database();
  store.restart();  // the instances open the files themselves
  constexpr int kWrites = 500;
  int start[2];
  int tallies[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(tallies), 0);
  pid_t children[2];
  for (int instance = 0; instance < 2; ++instance) {
    children[instance] = fork();
    ASSERT_GE(children[instance], 0);
    if (children[instance] == 0) {
      close(start[1]);
      close(tallies[0]);
      run_second_instance(start[0], tallies[1], instance, kWrites);
    }
  }
  close(start[0]);
  close(tallies[1]);
  close(start[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  WriterTally tally;
  for (int instance = 0; instance < 2; ++instance) {
    ASSERT_EQ(read(tallies[0], &tally, sizeof tally), static_cast<ssize_t>(sizeof tally));
    EXPECT_EQ(tally.failedWrites, 0) << "instance " << instance;
    EXPECT_EQ(tally.missedReads, 0) << "instance " << instance;
  }
  close(tallies[0]);
  SqliteFile main(store.databasePath());
  SqliteFile cache(store.cachePath());
  EXPECT_EQ(main.value("SELECT COUNT(*) FROM local_records"), std::to_string(2 * kWrites));
  EXPECT_EQ(cache.value("SELECT COUNT(*) FROM track_cache"), std::to_string(2 * kWrites));
}

}  // namespace
