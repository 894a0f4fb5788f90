#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/theme_colors.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/color.h"
#include "ui/geometry.h"

class Button;
class Label;
class SegmentedControl;
class TDPaddedLabel;
class UIImage;
class View;

// The faces and no-shadow of the labels made here, and the blue style of its glossy buttons.
inline constexpr int kRegularFont = 1;  // "EtelkaText"
inline constexpr int kMediumFont = 2;   // "EtelkaMedium"
inline constexpr int kBoldFont = 3;     // "EtelkaText-Bold"
inline constexpr int kNoShadow = 0;
inline constexpr int kBlueStyle = 1;

// How the frosted backdrop behind a dialog is made on this device: the pre-made picture on the
// oldest devices, else a snapshot of the backdrop blurred by `radius` points.
struct DarkBlurPlan {
  bool premade = false;
  float radius = 0;
};

// The shared look of the game's menus: labels in the game's three faces with its shadow presets,
// buttons in its glossy, inset, black, white and options styles, a segmented control, layer
// decorations, the frosted dark backdrop of dialogs and a glowing highlight. Every button made here
// plays the small button sound on touch-down. Buttons and labels are returned to the caller, not yet
// in a view. One for the run; main thread only.
class TDGUIHelper {
 public:
  static TDGUIHelper& sharedInstance();

  // Buttons. A glossy button of the style (0 green, 1 blue, 2 dark grey, 4 green unlock, 5 plain,
  // 6 red, 3 and any other grey) at `scale`: its frame is W / scale wide, W being `width`, or
  // 226 / scale for 0, and it carries the transform (scale, scale), so W points show on screen.
  // 77 points high (40 for style 5, which has no images and no title colours).
  std::shared_ptr<TDZoomingButton> buttonWithStyle(int style, float scale, float width);
  // The style's normal, highlighted and disabled backgrounds (the disabled one is that of every
  // style); null for style 5.
  std::shared_ptr<UIImage> imageForGlossyButton(int style);
  std::shared_ptr<UIImage> highlightedImageForGlossyButton(int style);
  std::shared_ptr<UIImage> disabledImageForGlossyButton(int style);
  // Green and grey glossy buttons with larger titles (W as for buttonWithStyle); greyButton is the
  // grey one at scale 1 and the default width.
  std::shared_ptr<Button> greenButtonWithScale(float scale, float width);
  std::shared_ptr<Button> greyButtonWithScale(float scale, float width);
  std::shared_ptr<Button> greyButton();
  // The blue inset button, width / scale by 87 (no default width; the style is not used).
  std::shared_ptr<Button> insetButtonWithStyle(int style, float scale, float width);
  // The black bordered button; its frame is the caller's.
  std::shared_ptr<TDZoomingButton> blackButtonWithBorder();
  // The white options button, width by 40.
  std::shared_ptr<TDZoomingButton> whiteOptionsButtonWidth(float width);
  // Styles the caller's button as an options menu entry at (x, y), `width` by 44 phone points,
  // titled with the text in capitals.
  void makeOptionsButton(Button& button, const std::string& text, float x, float y, float width);

  // Small images: the gold (2) or silver (1) medal icon, else null; the inset button's normal
  // (state 0) or pressed image; the glowing blue (1), green (0) or grey button.
  std::shared_ptr<UIImage> imageForIcon(int icon);
  std::shared_ptr<UIImage> imageForInsetButton(int style, int state);
  std::shared_ptr<UIImage> imageForGlowingButton(int style);

  // A segmented control of the titles with the first segment selected.
  std::shared_ptr<SegmentedControl> segmentedControlWithItems(const std::vector<std::string>& items,
                                                              const Rect& frame);

  // Labels with a clear background in font 1 ("EtelkaText"), 2 ("EtelkaMedium") or any other
  // ("EtelkaText-Bold") at `size` points, with shadow 1 (black 0.5 above), 2 (white 0.5 below),
  // 3 (black 0.5 below) or none.
  std::shared_ptr<Label> labelWithFrame(const Rect& frame, int font, int size, const Color& color,
                                        int shadow);
  std::shared_ptr<TDPaddedLabel> paddedLabelWithFrame(const Rect& frame, int font, int size,
                                                      const Color& color, int shadow);
  static void styleLabel(Label& label, int font, int size, const Color& color, int shadow);

  // Label fitting by the width of the label's text in its font, keeping the origin and height.
  // The text's width (its integer part with a positive minimum, at least that minimum) plus the
  // padding on both sides; the text centred.
  void updateLabelFrame(Label& label, int padding, int minWidth);
  // The width updateLabelFrame gives a text `textWidth` points wide.
  static float fittedLabelWidth(float textWidth, int padding, int minWidth);
  // The same, but a text wider than `maxWidth` gets exactly that width.
  void updateLabelFrame(Label& label, int padding, int minWidth, int maxWidth);
  // The text's width plus the padding on both sides by `height`; with `centered` the label keeps
  // its centre.
  void frameLabel(Label& label, int padding, int height, bool centered);
  // A badge look: transparent, centred text over the colour, smooth borders.
  void labelRect(Label& label, const Color& bgColor);

  // Layer decorations.
  void addRoudedCornersToView(View& view, float radius);
  void addLeftRoudedCornersToView(View& view, float radius);
  void addRightRoudedCornersToView(View& view, float radius);
  void addDropShadowToView(View& view);
  void addDropShadowToView(View& view, float blurRadius, float blurAlpha);
  void removeDropShadowFromView(View& view);
  void addStrokeToView(View& view, float strokeWidth, const Color& strokeColor);
  void removeStrokeFromView(View& view);
  void smoothBorders(View& view);
  void addGradientBackgroundToView(View& view, const Color& bottomColor, const Color& topColor);

  // The frosted dark backdrop of a dialog: the backdrop view's picture, blurred, under the tint,
  // added to `view` (the pre-made picture on the oldest devices); with no picture of the backdrop
  // (none given, or it cannot be drawn) the view's own background becomes the tint.
  void addDarkBlurToView(View& view, View* superview, float blackOpacity);
  void addDarkBlurToView(View& view, View* superview, const Color& tintColor);
  // The plan for the device classes now set.
  static DarkBlurPlan darkBlurPlan();

  // Lets the view glow in the colour, pulsing from 0 to `intensity`, until cancelled, another view
  // is highlighted or the view dies; a button is also set highlighted.
  void highlightView(const std::shared_ptr<View>& view, Color color, double intensity);
  // Stops the glow at once and forgets the view; cancelHighlightWithView only when it is that one.
  void cancelHighlight();
  void cancelHighlightWithView(const View& view);
  std::shared_ptr<View> highlightedView() const { return highlighted_.lock(); }
  void setHighlightedView(const std::shared_ptr<View>& view) { highlighted_ = view; }

  // Shows `view` rising from `origin`: placed in the origin view with its centre at `from` (the
  // origin's points), it moves to `to` and fades out over `duration`, then leaves.
  void addFloatingView(const std::shared_ptr<View>& view, View& origin, Point from, Point to, float duration);

  // Theme colours and race overlays (td_gui_helper_themes.cpp). The palette of theme 2 (winter), 3
  // (outback), else 1 (forest); of "theme1" and "theme4" forest, "theme2" winter, any other key
  // outback.
  const ThemeColors& colorsForTheme(int theme) const;
  const ThemeColors& colorsForThemeKey(const std::string& key) const;
  // The race overlay's opacity for the theme, daytime (2 dusk, 3 night, else day) and weather (2 rain
  // or snow, else dry), and its dirt picture's (the weather does not count).
  float raceOverlayOpacityForTheme(int theme, int daytime, int weather) const;
  float dirtOpacityForTheme(int theme, int daytime, int weather) const;
  // The career's season colours by the season's index (0 to 2; any other the last pair).
  Color primaryColorForSeason(int season) const;
  Color secondaryColorForSeason(int season) const;

  // Images (td_gui_helper_images.cpp). The opponent's portrait "opponent_showcase_<picture>" on a
  // 140-point square of its background's gradient (1 gold, 2 silver, 4 blue, else bronze).
  std::shared_ptr<UIImage> scaledOpponentImage(const std::string& picture, int background);
  // The name tag of a race's ghost or opponent: the text in the colour on a dark strip 40 pixels
  // high, after the icon when given and the objective's "!" badge, written to the cache folder once
  // (again with `overwrite`). Its file name is the engine's tag prefix and the caller's name, else
  // the text and type with "tgt" (objective) or "lbl", reduced to letters and digits; a name too
  // long for a texture is replaced by its digest. Answers the file name (not the path).
  std::string prepareGhostLabel(const std::string& text, const Color& color,
                                const std::shared_ptr<UIImage>& icon, const std::string& type,
                                bool isObjective, bool overwrite, const std::optional<std::string>& filename);
  std::string prepareGhostLabel(const std::string& text, const Color& color,
                                const std::shared_ptr<UIImage>& icon, const std::string& type, bool overwrite,
                                const std::optional<std::string>& filename);
  // A grey copy of the image's size and scale; transparent parts come out black.
  std::shared_ptr<UIImage> convertOriginalImageToBWImage(const UIImage& image);
  // The image drawn again at one pixel per point (the scale given changes nothing).
  std::shared_ptr<UIImage> scaledImage(const std::shared_ptr<UIImage>& image, float scale);

 private:
  std::weak_ptr<View> highlighted_;
};
