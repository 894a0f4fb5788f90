#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/scroll_view.h"
#include "ui/ui_font.h"
#include "ui/ui_image.h"  // EdgeInsets

class ListView;

// An item of a list: its section and its place in the section (the row of a table).
struct IndexPath {
  int section = 0;
  int item = 0;

  auto operator<=>(const IndexPath&) const = default;
};

// A view that shows one item of a list. Cells are made by the factory registered for their
// reuse identifier and come back through dequeueReusableCell once they left the visible part.
class ListCell : public View {
 public:
  explicit ListCell(const Rect& frame = {});

  const std::string& reuseIdentifier() const { return reuse_identifier_; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
  }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
  }
  // Before the cell is handed out again; the cell forgets what it showed.
  virtual void prepareForReuse() {}

  // Fills the cell over its background while it is highlighted or selected; clear (the default)
  // leaves the look to the cell's own views.
  const Color& selectionColor() const { return selection_color_; }
  void setSelectionColor(const Color& color) {
    selection_color_ = color;
    setNeedsDisplay();
  }
  bool drawsContent() const override { return selection_color_.a > 0 && (highlighted_ || selected_); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

  // The line along the bottom edge that the list draws between rows (hidden when the list has
  // none), kept above the cell's own views.
  const std::shared_ptr<View>& separatorView() const { return separator_; }

 private:
  friend class ListView;
  void showSeparator(const Color& color, const EdgeInsets& inset);

  std::shared_ptr<View> separator_;
  std::string reuse_identifier_;
  bool highlighted_ = false;
  bool selected_ = false;
  Color selection_color_ = Color::clear();
};

// Where the items come from. The counts are read at reloadData and at row updates.
class ListViewDataSource {
 public:
  virtual ~ListViewDataSource() = default;
  virtual int numberOfSections(ListView&) { return 1; }
  virtual int numberOfItemsInSection(ListView& list, int section) = 0;
  // A cell from list.dequeueReusableCell, filled for the item.
  virtual std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) = 0;
  // Table sections: the title the list shows in a header of its own when the delegate gives no
  // header view (empty: none).
  virtual std::string titleForHeaderInSection(ListView&, int /*section*/) { return {}; }
};

// The look of the headers a table makes for its section titles.
struct ListHeaderTitleStyle {
  UIFont font = UIFont::fontWithName("EtelkaText-Bold", 15);
  Color textColor = Color::white(1, 1);
  Color backgroundColor = Color::white(0.25f, 0.9f);
  float inset = 15;  // of the title from the left edge
};

// How items look and what touching them does. Every method is optional.
class ListViewDelegate : public ScrollViewDelegate {
 public:
  // Table rows: the list's rowHeight unless told otherwise.
  virtual float heightForRowAtIndexPath(ListView& list, IndexPath path);
  // Table section headers: the list's sectionHeaderHeight unless told otherwise; a header shows
  // only with a height above 0 and a view.
  virtual float heightForHeaderInSection(ListView& list, int section);
  virtual std::shared_ptr<View> viewForHeaderInSection(ListView&, int /*section*/) { return nullptr; }
  virtual bool shouldHighlightItemAtIndexPath(ListView&, IndexPath) { return true; }
  virtual void didHighlightItemAtIndexPath(ListView&, IndexPath) {}
  virtual void didUnhighlightItemAtIndexPath(ListView&, IndexPath) {}
  virtual void didSelectItemAtIndexPath(ListView&, IndexPath) {}
  virtual void didDeselectItemAtIndexPath(ListView&, IndexPath) {}
};

// Table: sections of full-width rows stacked downwards, each section under its header; the
// header of the section at the top of the view stays there until the next one pushes it away.
// HorizontalFlow: items of one size in columns from top to bottom, the columns side by side to
// the right, sections one after another.
enum class ListLayout { Table, HorizontalFlow };

// How updates of single items show.
enum class ListItemAnimation { None, Fade };

// Where scrollToItem puts the item along the scrolling direction.
enum class ListScrollPosition { Start, Center, End };

// A scrolling list of cells that keeps views only for the items in sight: cells that leave the
// visible part go back to a pool by reuse identifier and serve the items coming into sight. A
// tap on an item highlights it while the finger is down and selects it when lifted (a drag
// takes the touch away and selects nothing).
class ListView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<ListCell>()>;

  explicit ListView(const Rect& frame = {}, ListLayout layout = ListLayout::Table);

  ListLayout layout() const { return layout_; }
  void setDataSource(std::weak_ptr<ListViewDataSource> source) { data_source_ = std::move(source); }
  void setDelegate(std::weak_ptr<ListViewDelegate> delegate);

  void registerCell(const std::string& identifier, CellFactory factory);
  template <typename Cell>
  void registerCellClass(const std::string& identifier) {
    registerCell(identifier, [] { return std::make_shared<Cell>(); });
  }
  // A pooled cell of that identifier (after prepareForReuse) or a new one; an identifier that was
  // never registered stops the program.
  std::shared_ptr<ListCell> dequeueReusableCell(const std::string& identifier);
  template <typename Cell>
  std::shared_ptr<Cell> dequeueReusableCell(const std::string& identifier) {
    return std::dynamic_pointer_cast<Cell>(dequeueReusableCell(identifier));
  }

  // Table geometry.
  float rowHeight() const { return row_height_; }
  void setRowHeight(float height) { row_height_ = height; }
  float sectionHeaderHeight() const { return section_header_height_; }
  void setSectionHeaderHeight(float height) { section_header_height_ = height; }
  // Flow geometry: spacing between columns (lines) and between items of a column.
  Size itemSize() const { return item_size_; }
  void setItemSize(Size size) { item_size_ = size; }
  float minimumLineSpacing() const { return line_spacing_; }
  void setMinimumLineSpacing(float spacing) { line_spacing_ = spacing; }
  float minimumInteritemSpacing() const { return interitem_spacing_; }
  void setMinimumInteritemSpacing(float spacing) { interitem_spacing_ = spacing; }
  const EdgeInsets& sectionInset() const { return section_inset_; }
  void setSectionInset(const EdgeInsets& inset) { section_inset_ = inset; }
  // Table rows: a line of this colour along the bottom of each row, its ends inset by the left
  // and right insets; clear (the default) draws none. Applies to cells placed from then on.
  const Color& separatorColor() const { return separator_color_; }
  void setSeparatorColor(const Color& color) { separator_color_ = color; }
  const EdgeInsets& separatorInset() const { return separator_inset_; }
  void setSeparatorInset(const EdgeInsets& inset) { separator_inset_ = inset; }
  const ListHeaderTitleStyle& headerTitleStyle() const { return header_title_style_; }
  void setHeaderTitleStyle(const ListHeaderTitleStyle& style) { header_title_style_ = style; }

  // Asks the data source again for everything; the selection is cleared.
  void reloadData();
  // The data source has already changed; these tell which items did. Inserted paths are those of
  // the new data, deleted ones those of the old; other items keep their cells and move.
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation);
  void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation);
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths, ListItemAnimation animation);

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfItemsInSection(int section) const;
  // In content coordinates; empty for a path out of range.
  Rect rectForItemAtIndexPath(IndexPath path) const;
  Rect rectForHeaderInSection(int section) const;
  // The item under a point of content coordinates.
  std::optional<IndexPath> indexPathForItemAtPoint(Point point) const;
  // The cell of a visible item, else null.
  std::shared_ptr<ListCell> cellForItemAtIndexPath(IndexPath path) const;
  std::vector<std::shared_ptr<ListCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::shared_ptr<View> headerViewForSection(int section) const;

  bool allowsSelection() const { return allows_selection_; }
  void setAllowsSelection(bool allows) { allows_selection_ = allows; }
  // Selection by code tells the delegate nothing.
  void selectItemAtIndexPath(IndexPath path);
  void deselectItemAtIndexPath(IndexPath path);
  std::optional<IndexPath> indexPathForSelectedItem() const;

  // Scrolls so that the item stands at the start, centre or end of the view along the scrolling
  // direction, as far as the content allows.
  void scrollToItemAtIndexPath(IndexPath path, ListScrollPosition position, bool animated);

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  void contentOffsetDidChange() override { tile(); }

 private:
  struct Section {
    Rect header;
    std::vector<Rect> items;
  };
  // Old item of a section -> its new index, or -1 when it went away.
  using ItemMapping = std::function<int(int section, int item)>;

  // Reads the counts and sizes and places every item.
  void computeLayout();
  void layoutTable();
  void layoutFlow();
  // Gives cells to the items in sight and takes them from those out of sight, then places them.
  void tile();
  // Cells come (placed at once) and go; those that stay keep their frames.
  void updateVisibleSet();
  void placeViews();
  void enqueue(const std::shared_ptr<ListCell>& cell);
  std::shared_ptr<ListCell> makeCell(IndexPath path);
  bool isValid(IndexPath path) const;
  Rect visibleRect() const;
  // A table's section header stays at the top of the view while its section passes under it.
  Rect displayedHeaderRect(int section) const;
  // Moves the cells and the selection to the new paths, then shows the change.
  void applyUpdate(const ItemMapping& mapping, const std::set<IndexPath>& fresh, ListItemAnimation animation);
  void unhighlight();
  // The delegate's header view for the section, else one showing the data source's title.
  std::shared_ptr<View> makeHeader(int section);

  ListLayout layout_;
  std::weak_ptr<ListViewDataSource> data_source_;
  std::weak_ptr<ListViewDelegate> delegate_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<ListCell>>> pool_;

  float row_height_ = 44;
  float section_header_height_ = 0;
  Size item_size_{50, 50};
  float line_spacing_ = 10;
  float interitem_spacing_ = 10;
  EdgeInsets section_inset_;
  Color separator_color_ = Color::clear();
  EdgeInsets separator_inset_;
  ListHeaderTitleStyle header_title_style_;

  bool loaded_ = false;
  Size laid_out_size_;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<ListCell>> visible_cells_;
  std::map<int, std::shared_ptr<View>> visible_headers_;
  std::set<IndexPath> selected_;
  bool allows_selection_ = true;

  const Touch* touch_ = nullptr;
  std::optional<IndexPath> highlighted_;
};
