/*
 * Checks a list view's handling of cells: which it makes, reuses and moves, and what it tells its
 * delegate. Rows serves as both data source and delegate; it writes each item's number into the
 * cell's tag and logs highlights and selections as text. The tests scroll, touch or update the
 * list inside a window, then compare tags, frames and the log with what the layout should give.
 * When items change, the counts in Rows are changed first and the list is told afterwards.
 */
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/scroll_test_support.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {

// A cell that shows its item through the tag, so a reused cell shows the item it serves now.
class NumberCell : public ListCell {
 public:
  NumberCell() { ++made; }
  void prepareForReuse() override { ++reused; }
  // Static, so the totals cover the cells of every list; SetUp sets them back to zero for each
  // test.
  static inline int made = 0;
  static inline int reused = 0;
};

struct Rows : ListViewDataSource, ListViewDelegate {
  int numberOfSections(ListView&) override { return static_cast<int>(counts.size()); }
  int numberOfItemsInSection(ListView&, int section) override { return counts[section]; }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override {
    auto cell = list.dequeueReusableCell("row");
    // The tag is unique while a section has fewer than 1000 items: section 1, item 2 gives 1002.
    cell->setTag(path.section * 1000 + path.item);
    return cell;
  }
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override {
    // Variable heights repeat 20, 30, 40 by item; otherwise the list's own row height is returned.
    return variable ? 20.0f + 10.0f * static_cast<float>(path.item % 3) : list.rowHeight();
  }
  std::shared_ptr<View> viewForHeaderInSection(ListView&, int section) override {
    auto header = std::make_shared<View>();
    // Header tags are negative, so they never equal a cell's tag.
    header->setTag(-1 - section);
    return header;
  }
  void didHighlightItemAtIndexPath(ListView&, IndexPath p) override { log.push_back("highlight " + name(p)); }
  void didUnhighlightItemAtIndexPath(ListView&, IndexPath p) override {
    log.push_back("unhighlight " + name(p));
  }
  void didSelectItemAtIndexPath(ListView&, IndexPath p) override { log.push_back("select " + name(p)); }
  void didDeselectItemAtIndexPath(ListView&, IndexPath p) override { log.push_back("deselect " + name(p)); }
  static std::string name(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.item); }

  // One entry per section, so its length is also the number of sections.
  std::vector<int> counts{250};
  bool variable = false;
  std::vector<std::string> log;
};

class ListViewTest : public UiLoopTest {
 protected:
  void SetUp() override {
    NumberCell::made = NumberCell::reused = 0;
    window = std::make_shared<Window>(rect_make(0, 0, 400, 600));
    list = std::make_shared<ListView>(rect_make(0, 0, 300, 440));
    list->registerCellClass<NumberCell>("row");
    list->setDataSource(rows);
    list->setDelegate(rows);
    window->addSubview(list);
  }

  // Every visible cell sits on its item and shows it; the visible items are those in sight.
  void expectCellsMatchTheirItems() {
    // A cell that was reused without being filled again would still carry its former item's tag,
    // and the comparison would catch it.
    for (IndexPath path : list->indexPathsForVisibleItems()) {
      auto cell = list->cellForItemAtIndexPath(path);
      EXPECT_EQ(cell->tag(), path.section * 1000 + path.item);
      EXPECT_EQ(cell->frame(), list->rectForItemAtIndexPath(path));
      EXPECT_EQ(cell->superview(), list.get());
    }
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<ListView> list;
  // Kept by the fixture, since the list takes its delegate as a weak pointer.
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(ListViewTest, LongListMakesOnlyTheVisibleCellsAndReusesThemWhileScrolling) {
  list->layoutIfNeeded();
  EXPECT_EQ(list->contentSize().height, 250 * 44);
  EXPECT_EQ(list->visibleCells().size(), 10u);  // 440 / 44
  EXPECT_EQ(NumberCell::made, 10);

  // Steps of 37 are shorter than a row of 44, so no row is jumped over. Most stops cut a row at
  // both ends, which makes 11 visible cells instead of 10.
  for (float y = 0; y <= 250 * 44 - 440; y += 37) {
    list->setContentOffset({0, y});
    expectCellsMatchTheirItems();
    EXPECT_LE(list->visibleCells().size(), 11u);
  }
  EXPECT_LE(NumberCell::made, 12);
  EXPECT_GT(NumberCell::reused, 200);
  // The last stop is 285 * 37 = 10545; the view's lower edge at 10985 falls in row 249, which
  // starts at 10956.
  EXPECT_EQ(list->indexPathsForVisibleItems().back().item, 249);

  // A flick down the list tiles as it glides.
  list->setContentOffset({0, 0});
  drag_finger(*window, loop, {150, 400}, {150, 100}, 5);
  loop.advance(0.5);
  // The finger moved 300, so anything beyond that comes from the glide after it lifted.
  EXPECT_GT(list->contentOffset().y, 300);
  expectCellsMatchTheirItems();
  loop.advance(10);
  EXPECT_LE(NumberCell::made, 12);
}

TEST_F(ListViewTest, TapSelectsAndDragSelectsNothing) {
  list->layoutIfNeeded();
  // y 142 lies in row 3, which spans 132 to 176. The highlight shows on touch down, before the tap
  // is complete.
  window->touchBegan(1, {150, 3 * 44 + 10});
  EXPECT_TRUE(list->cellForItemAtIndexPath({0, 3})->isHighlighted());
  window->touchEnded(1, {150, 3 * 44 + 10});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"highlight 0.3", "unhighlight 0.3", "select 0.3"}));
  EXPECT_TRUE(list->cellForItemAtIndexPath({0, 3})->isSelected());

  rows->log.clear();
  window->touchBegan(1, {150, 5 * 44 + 10});
  window->touchEnded(1, {150, 5 * 44 + 10});
  // The old selection is given up before the new one is reported, so a delegate never hears of two
  // selected items at once.
  EXPECT_EQ(rows->log,
            (std::vector<std::string>{"highlight 0.5", "unhighlight 0.5", "deselect 0.3", "select 0.5"}));
  EXPECT_FALSE(list->cellForItemAtIndexPath({0, 3})->isSelected());
  EXPECT_EQ(list->indexPathForSelectedItem(), (IndexPath{0, 5}));

  rows->log.clear();
  // The finger starts in row 6 (264 to 308); moving turns the touch into a scroll, which takes the
  // highlight back and selects nothing.
  drag_finger(*window, loop, {150, 300}, {150, 200}, 10, 0.3);
  EXPECT_EQ(rows->log, (std::vector<std::string>{"highlight 0.6", "unhighlight 0.6"}));
  EXPECT_EQ(list->indexPathForSelectedItem(), (IndexPath{0, 5}));

  // Selection survives scrolling: the cell that comes back for the item shows it selected.
  list->setContentOffset({0, 2000});
  list->setContentOffset({0, 0});
  EXPECT_TRUE(list->cellForItemAtIndexPath({0, 5})->isSelected());
  auto cells = list->visibleCells();
  // Exactly one: a cell that showed the selection and now serves another item must have dropped
  // the look.
  EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c->isSelected(); }), 1);
}

TEST_F(ListViewTest, SectionsHeadersAndVariableRowHeights) {
  rows->counts = {4, 3};
  rows->variable = true;
  list->setSectionHeaderHeight(30);
  list->setFrame(rect_make(0, 0, 300, 100));
  list->layoutIfNeeded();
  // Rows are 20, 30, 40, 20 | 20, 30, 40 under headers of 30.
  EXPECT_EQ(list->rectForHeaderInSection(1), rect_make(0, 140, 300, 30));
  EXPECT_EQ(list->rectForItemAtIndexPath({1, 2}), rect_make(0, 220, 300, 40));
  EXPECT_EQ(list->contentSize().height, 260);
  EXPECT_EQ(list->indexPathForItemAtPoint({10, 175}), (IndexPath{1, 0}));
  ASSERT_TRUE(list->headerViewForSection(0));
  // The list is only 100 high, so the header at 140 is out of sight and has no view yet.
  EXPECT_FALSE(list->headerViewForSection(1));
  auto backdrop = std::make_shared<View>(rect_make(0, 0, 300, 260));
  list->insertSubviewAtIndex(backdrop, 0);

  // Section 0's header stays at the top while its rows pass under it, until section 1's pushes it.
  list->setContentOffset({0, 40});
  EXPECT_EQ(list->headerViewForSection(0)->frame(), rect_make(0, 40, 300, 30));
  list->setContentOffset({0, 125});
  // Header 1 at 140 leaves room for 30 above it, so header 0 is pushed up to 110 instead of
  // floating at 125.
  EXPECT_EQ(list->headerViewForSection(0)->frame(), rect_make(0, 110, 300, 30));
  list->setContentOffset({0, 150});
  expectCellsMatchTheirItems();
  // Section 0 ends at 140, above the offset of 150, so its header is gone and header 1 floats in
  // its place.
  EXPECT_FALSE(list->headerViewForSection(0));
  ASSERT_TRUE(list->headerViewForSection(1));
  EXPECT_EQ(list->headerViewForSection(1)->frame(), rect_make(0, 150, 300, 30));
  // New cells go over what the list's owner put behind them, the floating header over the cells.
  EXPECT_EQ(list->subviews().front(), backdrop);
  EXPECT_EQ(list->subviews().back(), list->headerViewForSection(1));
  EXPECT_EQ(list->indexPathsForVisibleItems(), (std::vector<IndexPath>{{1, 0}, {1, 1}, {1, 2}}));
}

TEST_F(ListViewTest, ItemUpdatesMoveCellsAndSelection) {
  rows->counts = {6};
  list->layoutIfNeeded();
  list->selectItemAtIndexPath({0, 4});
  // Named after the items' indices before the update; both cells are followed through the changes
  // below.
  auto fourth = list->cellForItemAtIndexPath({0, 4});
  auto second = list->cellForItemAtIndexPath({0, 2});

  rows->counts = {5};
  list->deleteItemsAtIndexPaths({{0, 2}}, ListItemAnimation::Fade);
  EXPECT_EQ(list->cellForItemAtIndexPath({0, 3}), fourth);  // the same cell moves up
  EXPECT_EQ(list->indexPathForSelectedItem(), (IndexPath{0, 3}));
  // Caught halfway through the fade: the removed cell is still on screen, partly transparent.
  // After 0.35 s in all it is gone.
  loop.advance(0.15);
  EXPECT_GT(second->presentation().alpha, 0.0f);
  EXPECT_LT(second->presentation().alpha, 1.0f);
  loop.advance(0.2);
  EXPECT_FALSE(second->superview());  // faded out and back in the pool
  EXPECT_EQ(fourth->frame(), list->rectForItemAtIndexPath({0, 3}));

  rows->counts = {6};
  list->insertItemsAtIndexPaths({{0, 0}}, ListItemAnimation::None);
  // Inserting at the front shifts the items behind it by one, so the selected cell goes from item
  // 3 back to item 4.
  EXPECT_EQ(list->cellForItemAtIndexPath({0, 4}), fourth);
  EXPECT_EQ(list->cellForItemAtIndexPath({0, 0}), second);  // the pooled cell serves the new item
  EXPECT_EQ(list->indexPathForSelectedItem(), (IndexPath{0, 4}));
  for (auto& cell : list->visibleCells()) cell->setTag(-7);  // stale content
  // Reloading an item asks the data source for its cell again, which replaces the stale tag with
  // 1.
  list->reloadItemsAtIndexPaths({{0, 1}}, ListItemAnimation::None);
  EXPECT_EQ(list->cellForItemAtIndexPath({0, 1})->tag(), 1);

  list->reloadData();
  expectCellsMatchTheirItems();
  // Unlike the single updates, which carry the selection along, a full reload drops it.
  EXPECT_FALSE(list->indexPathForSelectedItem());
}

TEST_F(ListViewTest, HorizontalFlowFillsColumnsAndScrollsToAnItemCentred) {
  // A new list has none of what SetUp gave the first one, so the cell class, data source and
  // delegate are set again.
  list = std::make_shared<ListView>(rect_make(0, 0, 300, 250), ListLayout::HorizontalFlow);
  list->registerCellClass<NumberCell>("row");
  list->setDataSource(rows);
  list->setDelegate(rows);
  list->setItemSize({100, 100});
  list->setSectionInset({0, 20, 0, 20});
  rows->counts = {21};
  window->addSubview(list);
  list->layoutIfNeeded();
  // Two items a column (250 high), eleven columns of 100 with gaps of 10.
  EXPECT_EQ(list->rectForItemAtIndexPath({0, 3}), rect_make(130, 110, 100, 100));
  EXPECT_EQ(list->contentSize().width, 20 + 11 * 100 + 10 * 10 + 20);
  // The columns at 20, 130 and 240 reach into the 300 wide view, two cells in each.
  EXPECT_EQ(list->visibleCells().size(), 6u);

  list->scrollToItemAtIndexPath({0, 11}, ListScrollPosition::Center, false);
  // Item 11 is in column 5, whose centre is 620; less half the view's width that gives an offset
  // of 470.
  EXPECT_FLOAT_EQ(list->contentOffset().x, 20 + 5 * 110 + 50 - 150);
  expectCellsMatchTheirItems();
  // Near the end the content stops the centring.
  list->scrollToItemAtIndexPath({0, 20}, ListScrollPosition::Center, false);
  // Centring item 20 would need 1020, but the content is 1240 wide and the view 300, so the offset
  // stops at 940.
  EXPECT_FLOAT_EQ(list->contentOffset().x, list->maxContentOffset().x);
  EXPECT_LE(NumberCell::made, 8);

  window->touchBegan(1, {150, 50});
  window->touchEnded(1, {150, 50});
  ASSERT_FALSE(rows->log.empty());
  // The touch is at 940 + 150 = 1090 in the content, in column 9 (1010 to 1110); its upper item is
  // 18.
  EXPECT_EQ(rows->log.back(), "select 0.18");
}

TEST_F(ListViewTest, AReloadKeepsTheOffsetWithinTheNewContentSoAShortListShowsItsCards) {
  list = std::make_shared<ListView>(rect_make(0, 0, 300, 250), ListLayout::HorizontalFlow);
  list->registerCellClass<NumberCell>("row");
  list->setDataSource(rows);
  list->setItemSize({100, 100});
  rows->counts = {40};
  window->addSubview(list);
  list->layoutIfNeeded();
  list->setContentOffset({list->maxContentOffset().x, 0});

  // A little shorter: the offset stays where it was when the content still reaches it.
  rows->counts = {36};
  list->reloadData();
  // Four items fewer are two columns fewer, so the old offset lies past the new end and is pulled
  // back to it.
  EXPECT_FLOAT_EQ(list->contentOffset().x, list->maxContentOffset().x);
  const float kept = list->contentOffset().x;
  rows->counts = {38};
  list->reloadData();
  // Content that grows by a column must not carry the offset along to its new end.
  EXPECT_FLOAT_EQ(list->contentOffset().x, kept);

  // A list of four: back at its first card, every card shown.
  rows->counts = {4};
  list->reloadData();
  EXPECT_FLOAT_EQ(list->contentOffset().x, list->minContentOffset().x);
  // Four items make two columns, 210 wide with their gap, which fit in the 300 without scrolling.
  EXPECT_EQ(list->visibleCells().size(), 4u);
  expectCellsMatchTheirItems();
}

// Two sections with titles and no header views of their own.
struct TitledRows : ListViewDataSource {
  int numberOfSections(ListView&) override { return 2; }
  int numberOfItemsInSection(ListView&, int) override { return 3; }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath) override {
    return list.dequeueReusableCell("row");
  }
  std::string titleForHeaderInSection(ListView&, int section) override { return section ? "" : "FRIENDS"; }
};

TEST_F(ListViewTest, TableDrawsSeparatorsAndTitledHeaders) {
  auto titled = std::make_shared<TitledRows>();
  list->setDataSource(titled);
  // Detaches Rows, whose viewForHeaderInSection would supply header views, so that only the titles
  // can make headers here.
  list->setDelegate(std::weak_ptr<ListViewDelegate>());
  list->setSectionHeaderHeight(24);
  list->setSeparatorColor(Color::rgba(1, 0, 0, 1));
  list->setSeparatorInset({0, 15, 0, 5});
  list->layoutIfNeeded();

  for (IndexPath path : list->indexPathsForVisibleItems()) {
    const View& line = *list->cellForItemAtIndexPath(path)->separatorView();
    EXPECT_FALSE(line.isHidden());
    // The line takes the last point of a 44 high row, y 43, and its width is 300 - 15 - 5 = 280.
    EXPECT_EQ(line.frame(), rect_make(15, 43, 280, 1));
    EXPECT_EQ(line.backgroundColor(), Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(line.superview()->subviews().back().get(), &line);  // over the cell's own views
  }
  // A title makes a header; a section without one has none.
  auto header = list->headerViewForSection(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), rect_make(0, 0, 300, 24));
  auto title = std::dynamic_pointer_cast<Label>(header->subviews().front());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "FRIENDS");
  // Section 1 is within the 440 high view, so its header is missing because the title is empty,
  // not because it is out of sight.
  EXPECT_FALSE(list->headerViewForSection(1));

  // Clear again: no lines on the cells placed from then on.
  list->setSeparatorColor(Color::clear());
  list->reloadData();
  for (const auto& cell : list->visibleCells()) EXPECT_TRUE(cell->separatorView()->isHidden());
}

TEST_F(ListViewTest, UnregisteredReuseIdentifierStopsTheProgram) {
  // EXPECT_DEATH runs the call in a child process and matches its error output, so the test
  // program itself survives.
  EXPECT_DEATH(list->dequeueReusableCell("nothing"), "no cell registered");
}

}  // namespace
