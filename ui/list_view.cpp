/*
 * A scrolling list that keeps cells and headers for the part in view and recycles the rest.
 * computeLayout() turns the data source's counts into a rect per item, updateVisibleSet() compares
 * the rects with the bounds to release and make views, and placeViews() sets their frames. Changes
 * to items pass through applyUpdate(), which renumbers cells and selection before laying out
 * again, so the data source must hold the new items by then. A touch highlights an item when it
 * begins and selects it when it ends.
 */
#include "ui/list_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "ui/graphics_context.h"
#include "ui/label.h"
#include "ui/touch.h"

namespace {

constexpr double kItemAnimationDuration = 0.3;
constexpr float kSeparatorThickness = 1;

// The comparisons are strict, so a row that ends exactly at the top of the bounds does not count
// as visible.
bool intersects(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Touches are compared by address; the pointer serves as an identity and is not dereferenced.
bool has_touch(const TouchSet& touches, const Touch* touch) {
  return std::any_of(touches.begin(), touches.end(), [touch](const auto& t) { return t.get() == touch; });
}

}  // namespace

ListCell::ListCell(const Rect& frame) : View(frame), separator_(std::make_shared<View>()) {
  separator_->setHidden(true);
  separator_->setUserInteractionEnabled(false);
  addSubview(separator_);
}

void ListCell::showSeparator(const Color& color, const EdgeInsets& inset) {
  separator_->setHidden(color.a <= 0);
  if (separator_->isHidden()) return;
  separator_->setBackgroundColor(color);
  const Rect& b = bounds();
  // In a cell 320 by 44 with a left inset of 15 and no right one, the line lies at x 15, y 43 and
  // is 305 wide. Insets wider than the cell give a width of 0.
  separator_->setFrame(rect_make(b.minX() + inset.left, b.maxY() - kSeparatorThickness,
                                 std::max(b.size.width - inset.left - inset.right, 0.0f),
                                 kSeparatorThickness));
  // Content added after the constructor ran would otherwise lie over the line.
  bringSubviewToFront(*separator_);
}

void ListCell::drawRect(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(selection_color_);
  context.fillRect(rect);
}

float ListViewDelegate::heightForRowAtIndexPath(ListView& list, IndexPath) { return list.rowHeight(); }

float ListViewDelegate::heightForHeaderInSection(ListView& list, int) { return list.sectionHeaderHeight(); }

ListView::ListView(const Rect& frame, ListLayout layout) : ScrollView(frame), layout_(layout) {}

void ListView::setDelegate(std::weak_ptr<ListViewDelegate> delegate) {
  // The base class gets its copy first, since the next line moves the pointer away.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
}

void ListView::registerCell(const std::string& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
}

// Takes a cell from the pool of this identifier or has the registered factory make one. Only a
// pooled cell gets prepareForReuse().
std::shared_ptr<ListCell> ListView::dequeueReusableCell(const std::string& identifier) {
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(identifier);
  if (factory == factories_.end())
    FATAL("no cell registered for the reuse identifier \"%s\"", identifier.c_str());
  auto cell = factory->second();
  // enqueue() finds the right pool by this identifier; without it the cell would not be recycled.
  cell->reuse_identifier_ = identifier;
  return cell;
}

// Puts back the state the list may have changed, including the alpha that a fade left at 0, so the
// next user of the cell does not inherit it. A cell without an identifier is taken off the list
// but not pooled.
void ListView::enqueue(const std::shared_ptr<ListCell>& cell) {
  cell->removeFromSuperview();
  cell->setAlpha(1);
  cell->setHighlighted(false);
  cell->setSelected(false);
  if (!cell->reuse_identifier_.empty()) pool_[cell->reuse_identifier_].push_back(cell);
}

int ListView::numberOfItemsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(sections_[section].items.size());
}

// A section out of range counts as having 0 items, so one comparison covers both parts of the
// path.
bool ListView::isValid(IndexPath path) const {
  return path.item >= 0 && path.item < numberOfItemsInSection(path.section);
}

Rect ListView::rectForItemAtIndexPath(IndexPath path) const {
  return isValid(path) ? sections_[path.section].items[path.item] : Rect{};
}

Rect ListView::rectForHeaderInSection(int section) const {
  return section >= 0 && section < numberOfSections() ? sections_[section].header : Rect{};
}

// Goes through the items in order, on screen or not, and the first hit wins. Headers and the gaps
// between items give nothing.
std::optional<IndexPath> ListView::indexPathForItemAtPoint(Point point) const {
  for (int s = 0; s < numberOfSections(); ++s) {
    const auto& items = sections_[s].items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].contains(point)) return IndexPath{s, static_cast<int>(i)};
    }
  }
  return std::nullopt;
}

// Gives null for an item out of view, even a valid one, so callers have to check.
std::shared_ptr<ListCell> ListView::cellForItemAtIndexPath(IndexPath path) const {
  auto found = visible_cells_.find(path);
  return found == visible_cells_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<ListCell>> ListView::visibleCells() const {
  std::vector<std::shared_ptr<ListCell>> cells;
  for (const auto& [path, cell] : visible_cells_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> ListView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> paths;
  for (const auto& [path, cell] : visible_cells_) paths.push_back(path);
  return paths;
}

std::shared_ptr<View> ListView::headerViewForSection(int section) const {
  auto found = visible_headers_.find(section);
  return found == visible_headers_.end() ? nullptr : found->second;
}

void ListView::reloadData() {
  // Must come before the cells are released: it looks up the highlighted cell by its path in
  // visible_cells_.
  unhighlight();
  for (const auto& [path, cell] : visible_cells_) enqueue(cell);
  visible_cells_.clear();
  for (const auto& [section, header] : visible_headers_) header->removeFromSuperview();
  visible_headers_.clear();
  selected_.clear();
  computeLayout();
  // From here on a layout pass no longer starts a reload of its own.
  loaded_ = true;
  // New content shorter than the old: the offset comes back within it, else nothing shows.
  const Point offset = contentOffset();
  const Point lo = minContentOffset();
  const Point hi = maxContentOffset();
  const Point within = {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
  if (!(within == offset)) setContentOffset(within);
  tile();
}

// The first pass loads the data; later ones lay out again only after a change of size, which keeps
// the cells and the selection.
void ListView::layoutSubviews() {
  if (!loaded_) {
    reloadData();
  } else if (!(bounds().size == laid_out_size_)) {
    computeLayout();
    tile();
  }
}

void ListView::computeLayout() {
  auto source = data_source_.lock();
  int count = source ? source->numberOfSections(*this) : 0;
  // With no data source there are no sections, so the loop below does not run and may use the
  // source unchecked. Negative counts are taken as 0.
  sections_.assign(std::max(count, 0), Section{});
  for (int s = 0; s < numberOfSections(); ++s) {
    sections_[s].items.resize(std::max(source->numberOfItemsInSection(*this, s), 0));
  }
  if (layout_ == ListLayout::Table) {
    layoutTable();
  } else {
    layoutFlow();
  }
  laid_out_size_ = bounds().size;
}

// Stacks each section's header and rows from the top down. A header of 20 and two rows of 44 put
// the rows at y 20 and 64 and make the content 108 high.
void ListView::layoutTable() {
  auto delegate = delegate_.lock();
  float width = bounds().size.width;
  float y = 0;
  for (int s = 0; s < numberOfSections(); ++s) {
    Section& section = sections_[s];
    float header = delegate ? delegate->heightForHeaderInSection(*this, s) : section_header_height_;
    section.header = rect_make(0, y, width, header);
    y += header;
    for (size_t i = 0; i < section.items.size(); ++i) {
      float height =
          delegate ? delegate->heightForRowAtIndexPath(*this, {s, static_cast<int>(i)}) : row_height_;
      section.items[i] = rect_make(0, y, width, height);
      y += height;
    }
  }
  setContentSize({width, y});
}

// Fills columns from top to bottom and adds further columns to the right, section after section.
// Header rects are left unset here.
void ListView::layoutFlow() {
  float height = bounds().size.height - contentInset().top - contentInset().bottom;
  float column_space = height - section_inset_.top - section_inset_.bottom;
  // A column of n items has n - 1 gaps, so one more gap is added to the space before dividing: 320
  // high with items of 100 and gaps of 10 gives 330 / 110 = 3. At least 1 is kept because the
  // count is a divisor below.
  int per_column = std::max(1, static_cast<int>(std::floor((column_space + interitem_spacing_) /
                                                           (item_size_.height + interitem_spacing_))));
  float x = 0;
  for (Section& section : sections_) {
    x += section_inset_.left;
    int count = static_cast<int>(section.items.size());
    // Rounds up: 7 items at 3 per column take 3 columns.
    int columns = (count + per_column - 1) / per_column;
    for (int i = 0; i < count; ++i) {
      // With 3 per column, item 7 lands in column 2, row 1, both counted from 0.
      section.items[i] = rect_make(
          x + static_cast<float>(i / per_column) * (item_size_.width + line_spacing_),
          section_inset_.top + static_cast<float>(i % per_column) * (item_size_.height + interitem_spacing_),
          item_size_.width, item_size_.height);
    }
    // There is no line spacing after the last column, and an empty section adds just its insets.
    if (columns > 0)
      x += static_cast<float>(columns) * item_size_.width + static_cast<float>(columns - 1) * line_spacing_;
    x += section_inset_.right;
  }
  // The height is the room between the content insets, so only the width grows with the number of
  // items.
  setContentSize({x, height});
}

Rect ListView::visibleRect() const { return bounds(); }

// Keeps a header at the top of the view while its section passes beneath. For a header at y 100,
// 20 high, with rows ending at 300: a top of 50 gives 100, 150 gives 150, and 290 gives 280, as
// the section's end pushes it up. The inner max keeps the upper limit from falling below the lower
// one, which std::clamp requires.
Rect ListView::displayedHeaderRect(int section) const {
  const Section& s = sections_[section];
  Rect header = s.header;
  float section_end = s.items.empty() ? header.maxY() : s.items.back().maxY();
  float top = contentOffset().y + contentInset().top;
  header.origin.y = std::clamp(top, header.minY(), std::max(header.minY(), section_end - header.size.height));
  return header;
}

std::shared_ptr<ListCell> ListView::makeCell(IndexPath path) {
  auto source = data_source_.lock();
  auto cell = source ? source->cellForItemAtIndexPath(*this, path) : nullptr;
  // Each item in view needs a cell, so a missing one, or a missing data source, ends here.
  if (!cell) FATAL("the list's data source gave no cell for item %d of section %d", path.item, path.section);
  cell->setHighlighted(false);
  // The selection lives in the list, not in the cells, so a recycled cell gets it from there.
  cell->setSelected(selected_.contains(path));
  cell->setFrame(rectForItemAtIndexPath(path));
  addSubview(cell);
  // The new cell was added on top of the headers, which have to cover the rows sliding under them.
  for (const auto& [section, header] : visible_headers_) bringSubviewToFront(*header);
  return cell;
}

// The two steps are separate so that applyUpdate() can run the placing inside an animation.
void ListView::tile() {
  updateVisibleSet();
  placeViews();
}

void ListView::updateVisibleSet() {
  // Delegate and data source calls below could drop the last other owner of the list; this keeps
  // it alive to the end. The list must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  Rect visible = visibleRect();
  std::set<IndexPath> wanted;
  for (int s = 0; s < numberOfSections(); ++s) {
    const auto& items = sections_[s].items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (intersects(items[i], visible)) wanted.insert({s, static_cast<int>(i)});
    }
  }
  // Cells out of view are released before new ones are made, so the new ones can come from the
  // pool.
  for (auto it = visible_cells_.begin(); it != visible_cells_.end();) {
    if (wanted.contains(it->first)) {
      ++it;
      continue;
    }
    // Done while the cell is still in the map, where unhighlight() looks for it. It also forgets
    // the touch, so lifting the finger will not select the item.
    if (highlighted_ == it->first) unhighlight();
    enqueue(it->second);
    it = visible_cells_.erase(it);
  }
  // Cells already in the map stay as they are; only the missing ones are asked for.
  for (const IndexPath& path : wanted) {
    if (!visible_cells_.contains(path)) visible_cells_[path] = makeCell(path);
  }

  for (int s = 0; s < numberOfSections(); ++s) {
    Rect header = displayedHeaderRect(s);
    // A header of no height is not shown, and that includes all headers of the flow layout.
    bool shown = header.size.height > 0 && intersects(header, visible);
    auto found = visible_headers_.find(s);
    if (!shown && found != visible_headers_.end()) {
      found->second->removeFromSuperview();
      visible_headers_.erase(found);
    } else if (shown && found == visible_headers_.end()) {
      // A section may have neither a view nor a title; nothing is stored then, and the next pass
      // asks again.
      if (auto view = makeHeader(s)) {
        view->setFrame(header);
        addSubview(view);
        visible_headers_[s] = view;
      }
    }
  }
  // When the number of sections has dropped, the loop above does not reach the headers past the
  // end.
  for (auto it = visible_headers_.begin(); it != visible_headers_.end();) {
    if (it->first < numberOfSections()) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    it = visible_headers_.erase(it);
  }
}

// A view from the delegate comes before the data source's title; with neither, the result is null.
std::shared_ptr<View> ListView::makeHeader(int section) {
  if (auto delegate = delegate_.lock()) {
    if (auto view = delegate->viewForHeaderInSection(*this, section)) return view;
  }
  auto source = data_source_.lock();
  std::string title = source ? source->titleForHeaderInSection(*this, section) : std::string();
  if (title.empty()) return nullptr;
  const ListHeaderTitleStyle& style = header_title_style_;
  auto header = std::make_shared<View>(
      rect_make(0, 0, bounds().size.width, rectForHeaderInSection(section).size.height));
  header->setBackgroundColor(style.backgroundColor);
  auto label = std::make_shared<Label>(
      rect_make(style.inset, 0, std::max(header->bounds().size.width - 2 * style.inset, 0.0f),
                header->bounds().size.height));
  label->setText(title);
  label->setFont(style.font);
  label->setTextColor(style.textColor);
  header->addSubview(label);
  return header;
}

// Frames are set again on each pass because rows may have moved and header positions depend on the
// scroll offset.
void ListView::placeViews() {
  for (const auto& [path, cell] : visible_cells_) {
    cell->setFrame(rectForItemAtIndexPath(path));
    if (layout_ == ListLayout::Table) cell->showSeparator(separator_color_, separator_inset_);
  }
  for (const auto& [section, header] : visible_headers_) header->setFrame(displayedHeaderRect(section));
}

void ListView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation) {
  // The set drops duplicates and gives the items of a section in ascending order, which the
  // mapping relies on. With insertions at 1 and 2, old item 1 moves to 2 and then to 3; taken the
  // other way round it would stop at 2.
  std::set<IndexPath> inserted(paths.begin(), paths.end());
  applyUpdate(
      [&inserted](int section, int item) {
        // Each insertion at or before the item's new place moves it one on.
        for (const IndexPath& at : inserted) {
          if (at.section == section && at.item <= item) ++item;
        }
        return item;
      },
      inserted, animation);
}

void ListView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation) {
  // These paths use the numbering before the deletion, unlike those of an insertion.
  std::set<IndexPath> deleted(paths.begin(), paths.end());
  applyUpdate(
      [&deleted](int section, int item) {
        if (deleted.contains({section, item})) return -1;
        int before = 0;
        // Counts the deleted items ahead of this one: with 1 and 3 deleted, item 4 becomes 2.
        for (const IndexPath& at : deleted) before += at.section == section && at.item < item;
        return item - before;
      },
      {}, animation);
}

void ListView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation) {
  std::set<IndexPath> reloaded(paths.begin(), paths.end());
  applyUpdate(
      [&reloaded](int section, int item) {
        // Giving the old cell up while the same path counts as fresh makes a new cell fade in as
        // the old one fades out.
        return reloaded.contains({section, item}) ? -1 : item;
      },
      reloaded, animation);
}

// The mapping takes an old item number to its new one, or to a negative number when its cell is to
// go. Paths in `fresh` use the new numbering and name the items whose cells may fade in.
void ListView::applyUpdate(const ItemMapping& mapping, const std::set<IndexPath>& fresh,
                           ListItemAnimation animation) {
  auto keep = shared_from_this();
  // The highlighted path is in the old numbering, so it is cleared before the cells are
  // renumbered.
  unhighlight();
  std::map<IndexPath, std::shared_ptr<ListCell>> moved;
  std::vector<std::shared_ptr<ListCell>> gone;
  for (const auto& [path, cell] : visible_cells_) {
    int item = mapping(path.section, path.item);
    if (item < 0) {
      gone.push_back(cell);
    } else {
      moved[{path.section, item}] = cell;
    }
  }
  // Cells that stay are filed under their new paths, so they keep their views and can slide to
  // their new places.
  visible_cells_ = std::move(moved);
  std::set<IndexPath> selected;
  for (const IndexPath& path : selected_) {
    int item = mapping(path.section, path.item);
    if (item >= 0) selected.insert({path.section, item});
  }
  selected_ = std::move(selected);
  // Asks for the new counts and sizes, but leaves the frames of the cells as they were.
  computeLayout();

  if (animation == ListItemAnimation::None) {
    for (const auto& cell : gone) enqueue(cell);
    tile();
    return;
  }
  // Notes which paths have a cell already, so that those made by the next call can be told apart.
  std::set<IndexPath> staying;
  for (const auto& [path, cell] : visible_cells_) staying.insert(path);
  updateVisibleSet();
  std::vector<std::shared_ptr<ListCell>> appearing;
  for (const auto& [path, cell] : visible_cells_) {
    // A cell that comes into view only because others moved is not fresh and shows at once,
    // without a fade.
    if (!staying.contains(path) && fresh.contains(path)) appearing.push_back(cell);
  }
  // Set outside the animation block, so that the fade has 0 to start from.
  for (const auto& cell : appearing) cell->setAlpha(0);
  std::weak_ptr<View> weak_self = weak_from_this();
  // The first block captures locals by reference, so it has to run before this method returns. The
  // completion holds the outgoing cells by value, which keeps them alive through the fade.
  View::animateWithDuration(
      kItemAnimationDuration,
      [&] {
        placeViews();
        for (const auto& cell : appearing) cell->setAlpha(1);
        for (const auto& cell : gone) cell->setAlpha(0);
      },
      [weak_self, gone](bool) {
        // The list may be gone by the time the fade ends. The cast is to be used only after the
        // null check below.
        auto self = std::static_pointer_cast<ListView>(weak_self.lock());
        for (const auto& cell : gone) {
          if (self) {
            self->enqueue(cell);
          } else {
            cell->removeFromSuperview();
          }
        }
      });
}

// Replaces the whole selection with one item and tells the delegate nothing; touchesEnded() does
// that for taps. An invalid path leaves the old selection in place.
void ListView::selectItemAtIndexPath(IndexPath path) {
  if (!isValid(path)) return;
  for (const IndexPath& old : selected_) {
    if (auto cell = cellForItemAtIndexPath(old)) cell->setSelected(false);
  }
  selected_ = {path};
  if (auto cell = cellForItemAtIndexPath(path)) cell->setSelected(true);
}

void ListView::deselectItemAtIndexPath(IndexPath path) {
  selected_.erase(path);
  if (auto cell = cellForItemAtIndexPath(path)) cell->setSelected(false);
}

std::optional<IndexPath> ListView::indexPathForSelectedItem() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

void ListView::scrollToItemAtIndexPath(IndexPath path, ListScrollPosition position, bool animated) {
  // Before the first load there are no rects, and each path would be refused as invalid.
  if (!loaded_) reloadData();
  if (!isValid(path)) return;
  Rect item = rectForItemAtIndexPath(path);
  bool vertical = layout_ == ListLayout::Table;
  float start = vertical ? item.minY() : item.minX();
  float length = vertical ? item.size.height : item.size.width;
  float inset_start = vertical ? contentInset().top : contentInset().left;
  float inset_end = vertical ? contentInset().bottom : contentInset().right;
  float view_length = (vertical ? bounds().size.height : bounds().size.width) - inset_start - inset_end;
  // For a row at 1000, 44 high, in a view of 500 without insets, the offset is 1000 at the start,
  // 772 in the centre and 544 at the end.
  float offset = position == ListScrollPosition::Start    ? start - inset_start
                 : position == ListScrollPosition::Center ? start + length / 2 - view_length / 2 - inset_start
                                                          : start + length - view_length - inset_start;
  Point min = minContentOffset();
  Point max = maxContentOffset();
  // The other axis keeps its current offset.
  Point target = contentOffset();
  if (vertical) {
    // A row near the end of the content may not reach the place asked for, as the offset stops at
    // its limit.
    target.y = std::clamp(offset, min.y, max.y);
  } else {
    target.x = std::clamp(offset, min.x, max.x);
  }
  setContentOffset(target, animated);
}

// Also ends the tracking of the touch. The state is cleared before the delegate hears of it, so a
// call back into the list finds no highlight.
void ListView::unhighlight() {
  touch_ = nullptr;
  if (!highlighted_) return;
  IndexPath path = *highlighted_;
  highlighted_.reset();
  if (auto cell = cellForItemAtIndexPath(path)) cell->setHighlighted(false);
  if (auto delegate = delegate_.lock()) delegate->didUnhighlightItemAtIndexPath(*this, path);
}

void ListView::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  // While the list moves, with a touch already tracked or with selection off, the touch belongs to
  // scrolling.
  if (isMoving() || touch_ || !allows_selection_) {
    ScrollView::touchesBegan(touches, event);
    return;
  }
  const Touch& touch = *touches.front();
  auto path = indexPathForItemAtPoint(touch.locationInView(this));
  if (!path) return;
  auto delegate = delegate_.lock();
  // A refused item is not tracked, so the end of this touch selects nothing.
  if (delegate && !delegate->shouldHighlightItemAtIndexPath(*this, *path)) return;
  touch_ = &touch;
  highlighted_ = path;
  if (auto cell = cellForItemAtIndexPath(*path)) cell->setHighlighted(true);
  if (delegate) delegate->didHighlightItemAtIndexPath(*this, *path);
}

void ListView::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  // Moves of the tracked touch are swallowed and the highlight stays; other touches go on to the
  // scroll view.
  if (!has_touch(touches, touch_)) ScrollView::touchesMoved(touches, event);
}

void ListView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (!touch_ || !has_touch(touches, touch_)) {
    ScrollView::touchesEnded(touches, event);
    return;
  }
  auto keep = shared_from_this();
  // Copied first, because unhighlight() clears it.
  std::optional<IndexPath> path = highlighted_;
  unhighlight();
  // The delegate was just called and may have reloaded the list, so the path is checked again.
  if (!path || !isValid(*path)) return;
  auto delegate = delegate_.lock();
  // A copy, since selecting replaces the set and the deselected items are still to be reported.
  std::set<IndexPath> old = selected_;
  selectItemAtIndexPath(*path);
  for (const IndexPath& previous : old) {
    // Tapping the selected item again reports a selection but no deselection.
    if (delegate && previous != *path) delegate->didDeselectItemAtIndexPath(*this, previous);
  }
  if (delegate) delegate->didSelectItemAtIndexPath(*this, *path);
}

void ListView::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (!touch_ || !has_touch(touches, touch_)) {
    ScrollView::touchesCancelled(touches, event);
    return;
  }
  // A cancelled touch takes the highlight away and leaves the selection unchanged.
  unhighlight();
}
