#pragma once

#include <optional>
#include <vector>

#include "ui/bezier_path.h"
#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/ui_image.h"

typedef struct _cairo cairo_t;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// What custom-drawn views draw with: a current path, fill and stroke settings and a graphics state
// stack over a Cairo context, in the view's coordinates (points). The context stays the caller's.
class GraphicsContext {
 public:
  explicit GraphicsContext(cairo_t* cairo) : cr_(cairo) {}

  cairo_t* cairo() const { return cr_; }

  void saveGState();
  void restoreGState();
  void translate(float x, float y);
  void scale(float sx, float sy);
  void rotate(float radians);

  void setFillColor(const Color& color) { fill_ = color; }
  void setStrokeColor(const Color& color) { stroke_ = color; }
  void setLineWidth(float width);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  // Lengths of dashes and gaps in turn, starting `phase` points into the pattern; empty: solid.
  void setLineDash(const std::vector<float>& lengths, float phase = 0);
  void setAlpha(float alpha) { alpha_ = alpha; }

  // The current path.
  void beginPath();
  void moveTo(Point p);
  void addLineTo(Point p);
  void addCurveTo(Point end, Point control1, Point control2);
  void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  void closePath();
  void addRect(const Rect& rect);
  void addEllipseInRect(const Rect& rect);
  void addPolygon(const std::vector<Point>& points);
  void addPath(const BezierPath& path);

  // Fill or stroke the current path and clear it.
  void fillPath();
  void strokePath();
  // Strokes only the part of the path from its start to `fraction` (0..1) of its length.
  void strokePathToFraction(float fraction);
  // Intersects the clip with the current path and clears it.
  void clip();

  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  void fillEllipseInRect(const Rect& rect);
  void strokeEllipseInRect(const Rect& rect);

  // A linear gradient over the current clip (see LayerGradient for the colour stops).
  void drawLinearGradient(const std::vector<Color>& colors, const std::vector<float>& locations, Point start,
                          Point end);
  // The image into `rect` as the content mode places it; stretchable images stretch between their
  // cap insets; a template image is drawn in `tint`.
  void drawImage(const UIImage& image, const Rect& rect, ContentMode mode = ContentMode::ScaleToFill,
                 std::optional<Color> tint = std::nullopt);

 private:
  void setSource(const Color& color);

  cairo_t* cr_;
  Color fill_ = Color::rgba(0, 0, 0, 1);
  Color stroke_ = Color::rgba(0, 0, 0, 1);
  float alpha_ = 1;
};

// Where the content mode puts an image of `image_size` in `rect`.
Rect content_mode_rect(ContentMode mode, Size image_size, const Rect& rect);
