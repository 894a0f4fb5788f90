#include "ui/gl_view.h"

void GLView::display() {
  if (auto delegate = delegate_.lock()) delegate->drawInRect(*this, bounds());
}
