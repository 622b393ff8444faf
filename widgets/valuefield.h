#pragma once
#include <QGlyphRun>
#include <QLineEdit>
#include <QStyle>
#include <optional>

class QStyleOptionFrame;

// A style that paints something other than the window colour behind some widgets (a tab's page)
// answers this hint with that colour as a QRgb for the widget given.
constexpr int kBackdropStyleHint = QStyle::SH_CustomBase + 0x5456;

// A style that paints an opaque widget's line-edit panel (PE_PanelLineEdit over the widget's
// whole rectangle) with the colour behind it in the corners answers this hint with 1.
constexpr int kOpaquePanelStyleHint = QStyle::SH_CustomBase + 0x5457;

// The colour the style paints behind `w`: what an opaque widget fills its corners with.
QColor BackdropColor(const QWidget* w);

// A read-only line edit that shows a value which changes at every read. It is opaque: it paints
// its whole rectangle, the corners outside its rounded frame in the colour behind it, so that a
// new value repaints the field alone and none of the group boxes and pages under it. Where the
// style paints the corners with the panel, the field is QLineEdit's paint alone: one painter.
//
// A number that fits is drawn from its font's glyphs (PlainGlyphs) instead of through the line
// edit's own paint, which lays the text out again; it lands on the same pixels. That is done only
// while the line edit's own idea of where its text sits (which the mouse and the accessibility
// queries go by, and which only its own paint updates) is where the number is drawn; otherwise
// the line edit paints, and so brings that up to date.
//
// It has no meta-object of its own: to everything that looks, it is a QLineEdit.
class ValueField : public QLineEdit {
  public:
    explicit ValueField(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    // Where the line edit's own paint would put the text shown now, when it is a plain number.
    struct Placement {
        QGlyphRun run;
        QPointF origin;  // of the first glyph, on the baseline
        QRect clip;
        QPoint scroll;  // the line edit's horizontal and vertical scroll for it
    };
    bool placeNumber(const QStyleOptionFrame& panel, Placement* at) const;

    // The scroll the line edit's own paint last left, where it is known.
    std::optional<QPoint> laidScroll_;
};
