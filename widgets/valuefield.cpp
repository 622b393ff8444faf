#include "widgets/valuefield.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include "widgets/plainglyphs.h"

namespace {

// The line edit keeps its text this far inside its contents, across and down.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

}  // namespace

ValueField::ValueField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The text is laid out again at every read. Digits, signs and separators are not shaped
    // or kerned by the fonts in use, so the text shaper's work is spared; the font's other
    // attributes still come from the parent.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
}

QColor BackdropColor(const QWidget* w) {
    const int hint = w->style()->styleHint(QStyle::StyleHint(kBackdropStyleHint), nullptr, w);
    return hint ? QColor::fromRgba(QRgb(hint)) : w->palette().color(QPalette::Window);
}

bool ValueField::placeNumber(const QStyleOptionFrame& panel, Placement* at) const {
    // No cursor, selection, edit in progress, placeholder, side button or right-to-left line.
    if (!isReadOnly() || hasFocus() || hasSelectedText() || echoMode() != Normal ||
        layoutDirection() != Qt::LeftToRight || !actions().isEmpty())
        return false;
    const QString shown = text();
    if (shown.isEmpty() && !placeholderText().isEmpty())
        return false;
    // An empty field (as every field is at start) needs no glyphs, and its font none looked up.
    const PlainGlyphs* glyphs = shown.isEmpty() ? nullptr : PlainGlyphs::forFont(font());
    qreal width = 0;
    if (!shown.isEmpty() && (glyphs == nullptr || !glyphs->layOut(shown, &at->run, &width)))
        return false;

    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .marginsRemoved(textMargins());
    const int lineHeight = fontMetrics().height();
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    int vscroll = 0;
    switch (a & Qt::AlignVertical_Mask) {
        case Qt::AlignBottom:
            vscroll = r.y() + r.height() - lineHeight - kVerticalMargin;
            break;
        case Qt::AlignTop:
            vscroll = r.y() + kVerticalMargin;
            break;
        default:
            vscroll = r.y() + (r.height() - lineHeight + 1) / 2;
            break;
    }
    const QRect line(r.x() + kHorizontalMargin, vscroll, r.width() - 2 * kHorizontalMargin,
                     lineHeight);
    // A number wider than the field is scrolled by the line edit, by where its cursor was.
    const int used = qRound(width) + 1;
    if (used > line.width())
        return false;
    int hscroll = 0;
    switch (a & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask)) {
        case Qt::AlignRight:
            hscroll = used - line.width() + 1;
            break;
        case Qt::AlignHCenter:
            hscroll = (used - line.width()) / 2;
            break;
        default:
            break;
    }
    at->origin = QPointF(line.x() - hscroll, line.y() + (glyphs ? glyphs->ascent() : 0));
    at->clip = r;
    at->scroll = QPoint(hscroll, vscroll);
    return true;
}

void ValueField::paintEvent(QPaintEvent* e) {
    const bool styleFillsCorners =
        !testAttribute(Qt::WA_StyleSheet) &&
        style()->styleHint(QStyle::StyleHint(kOpaquePanelStyleHint), nullptr, this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    Placement at;
    const bool number = placeNumber(panel, &at);
    if (number && styleFillsCorners && laidScroll_ == at.scroll) {
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
        if (!at.run.glyphIndexes().isEmpty()) {
            p.setClipRect(at.clip);
            p.setPen(palette().text().color());
            p.drawGlyphRun(at.origin, at.run);
        }
        return;
    }
    // The line edit's paint sets its scroll: for a plain number to what was worked out above.
    laidScroll_ = number ? std::optional(at.scroll) : std::nullopt;
    // A style sheet draws the panel its own way, whatever the style under it would.
    if (!styleFillsCorners) {
        // Without this the corners would show whatever the backing store held: the field
        // promised to paint all of itself.
        QPainter p(this);
        p.fillRect(e->rect(), BackdropColor(this));
    }
    QLineEdit::paintEvent(e);
}
