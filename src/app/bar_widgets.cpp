/*
 * Places child widgets by anchors and paints two small round-edged controls. TAnchorLayout keeps,
 * for each child, its rectangle in a parent of designSize_ plus its anchor flags. setGeometry
 * places each child one axis at a time with PlaceOnAxis, and minimumSize uses NeededOnAxis so the
 * parent is never asked to be smaller than its anchored children allow. TShape and TKnobButton do
 * their drawing inside cache_.Paint, keyed by 0 for the shape and by the down and hover bits for
 * the knob.
 */
#include "app/bar_widgets.h"

#include <QPainter>
#include <QWidgetItem>
#include <algorithm>

namespace {

// One axis of an anchored child: its start and length in a parent of the given length.
struct Span {
  int start;
  int length;
};

// Keeps the child's design distance to the far edge. Example: start 10, length 100, design parent
// 200 gives a far margin of 90. In a parent of 300, both anchors give {10, 200}, a far anchor
// alone gives {110, 100}, and otherwise the design place {10, 100} stays. Only the stretched case
// is held at the minimum.
Span PlaceOnAxis(int designStart, int designLength, int designParent, int parent, bool nearEdge,
                 bool farEdge, int minimum) {
  const int farMargin = designParent - designStart - designLength;
  if (nearEdge && farEdge) {
    return {designStart, std::max(parent - designStart - farMargin, minimum)};
  }
  if (farEdge) return {parent - farMargin - designLength, designLength};
  return {designStart, designLength};
}

// The parent length that one child needs on one axis.
int NeededOnAxis(int designStart, int designLength, int designParent, bool nearEdge, bool farEdge,
                 int minimum) {
  const int farMargin = designParent - designStart - designLength;
  // Same example with a minimum of 30: both anchors need 130, a far anchor alone needs 190, and
  // otherwise 110.
  if (nearEdge && farEdge) return designStart + minimum + farMargin;
  if (farEdge) return designLength + farMargin;
  return designStart + designLength;
}

}  // namespace

TAnchorLayout::TAnchorLayout(QWidget* parent, QSize designSize)
    : QLayout(parent), designSize_(designSize) {
  // setGeometry places children against the whole rect it gets, not a contents rect, so margins
  // would be ignored anyway.
  setContentsMargins(0, 0, 0, 0);
}

TAnchorLayout::~TAnchorLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TAnchorLayout::Place(QWidget* child, const QRect& design, Anchors anchors) {
  // The layout owns the new item and deletes it in the destructor; invalidate makes the next
  // layout pass place the child.
  addChildWidget(child);
  entries_.append({new QWidgetItem(child), design, anchors});
  invalidate();
}

void TAnchorLayout::addItem(QLayoutItem* item) {
  // Items added this way keep their current geometry as their design rectangle, anchored top-left,
  // so they never move or stretch.
  entries_.append({item, item->geometry(), Anchor::Left | Anchor::Top});
}

QLayoutItem* TAnchorLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* TAnchorLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return entries_.takeAt(index).item;
}

int TAnchorLayout::count() const { return static_cast<int>(entries_.size()); }

// The design size, grown where the children need more.
QSize TAnchorLayout::sizeHint() const { return designSize_.expandedTo(minimumSize()); }

QSize TAnchorLayout::minimumSize() const {
  QSize needed(0, 0);
  for (const Entry& e : entries_) {
    // Hidden widgets give empty items, which do not enlarge the minimum; setGeometry still places
    // them.
    if (e.item->isEmpty()) continue;
    const QSize min = e.item->minimumSize();
    needed.setWidth(
        std::max(needed.width(), NeededOnAxis(e.design.x(), e.design.width(), designSize_.width(),
                                              e.anchors.testFlag(Anchor::Left),
                                              e.anchors.testFlag(Anchor::Right), min.width())));
    needed.setHeight(std::max(needed.height(),
                              NeededOnAxis(e.design.y(), e.design.height(), designSize_.height(),
                                           e.anchors.testFlag(Anchor::Top),
                                           e.anchors.testFlag(Anchor::Bottom), min.height())));
  }
  return needed;
}

void TAnchorLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  for (const Entry& e : entries_) {
    const QSize min = e.item->minimumSize();
    const Span x = PlaceOnAxis(e.design.x(), e.design.width(), designSize_.width(), rect.width(),
                               e.anchors.testFlag(Anchor::Left), e.anchors.testFlag(Anchor::Right),
                               min.width());
    const Span y = PlaceOnAxis(e.design.y(), e.design.height(), designSize_.height(), rect.height(),
                               e.anchors.testFlag(Anchor::Top), e.anchors.testFlag(Anchor::Bottom),
                               min.height());
    e.item->setGeometry(QRect(rect.x() + x.start, rect.y() + y.start, x.length, y.length));
  }
}

// Claims both directions so enclosing layouts hand it any spare space to stretch anchored children
// into.
Qt::Orientations TAnchorLayout::expandingDirections() const {
  return Qt::Horizontal | Qt::Vertical;
}

TShape::TShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TShape::paintEvent(QPaintEvent*) {
  cache_.Paint(this, 0, [this](QPainter& p) {
    p.setPen(QPen(palette().color(QPalette::Dark), 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, and a radius of half the height
    // makes the ends semicircles.
    const QRectF groove = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = groove.height() / 2;
    p.drawRoundedRect(groove, radius, radius);
  });
}

TKnobButton::TKnobButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
}

void TKnobButton::paintEvent(QPaintEvent*) {
  const bool down = isDown();
  const bool hovered = underMouse();
  // The key combines down as bit 1 and hover as bit 2, giving each of the four looks its own value
  // from 0 to 3.
  cache_.Paint(this, (down ? 1 : 0) | (hovered ? 2 : 0), [&](QPainter& p) {
    // The shorter side less one pixel, centred, so the circle and its pen stay inside the button.
    const qreal diameter = std::min(width(), height()) - 1.0;
    const QRectF knob((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    const QPalette& pal = palette();
    // The centre moves up and left by a fifth of the diameter, so the lightest part of the face
    // sits there.
    QRadialGradient fill(knob.center() - QPointF(diameter / 5, diameter / 5), diameter * 0.75);
    const QColor face = down ? pal.color(QPalette::Mid) : pal.color(QPalette::Button);
    fill.setColorAt(0, face.lighter(120));
    fill.setColorAt(1, face.darker(down ? 115 : 105));
    p.setBrush(fill);
    p.setPen(QPen(pal.color(QPalette::Shadow).lighter(hovered ? 130 : 170), 1.0));
    p.drawEllipse(knob);
  });
}
