/*
 * Turns editor callbacks into strings in one list, so a test can compare which ones arrived and in
 * what order without reacting to them.
 */
#pragma once

#include <string>
#include <vector>

#include "common/editor/editor_state.h"

// An editor delegate that writes down the name of every callback it receives, in order.
class RecordingDelegate : public EditorDelegate {
 public:
  void editorModeDidChange() override { calls.push_back("editorModeDidChange"); }
  void didChangeSegmentSelection() override { calls.push_back("didChangeSegmentSelection"); }
  void editorDidChangeTrack() override { calls.push_back("editorDidChangeTrack"); }
  void editorPrepareCompleted() override { calls.push_back("editorPrepareCompleted"); }
  void minimapDidHide() override { calls.push_back("minimapDidHide"); }
  void didMoveFromVisibleArea() override { calls.push_back("didMoveFromVisibleArea"); }
  void didReturnToVisibleArea() override { calls.push_back("didReturnToVisibleArea"); }

  // Repeated callbacks stay as separate entries; a test that checks a single step can clear the
  // list before it.
  std::vector<std::string> calls;
};
