#include "app/skins.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "widgets/valuefield.h"

namespace {

struct Skin {
    const char* name;
    QRgb window;
    QRgb button;
    QRgb base;
    QRgb text;
    QRgb accent;  // selection, selected tab and group titles
};

// clang-format off
const Skin kSkins[] = {
    {"Beijing (internal)",        0xF3E3C3, 0xE8C98F, 0xFFF8EA, 0x3A1F0B, 0xB22222},
    {"BlueIce (internal)",        0xDCEBF7, 0xBCD6EE, 0xF5FAFF, 0x0F2A44, 0x2E7BC4},
    {"DarkGlass (internal)",      0x2B2F36, 0x3A4049, 0x1E2126, 0xE6E9EE, 0x5AA0E0},
    {"Desert (internal)",         0xE9D8B4, 0xD9BF8C, 0xF7EEDB, 0x3B2E1A, 0xC0762A},
    {"FalloutStyle (internal)",   0x1D2A1A, 0x2E4129, 0x121A10, 0x9CFF8A, 0x6BD35A},
    {"Golden (internal)",         0xF4E7B0, 0xE6C866, 0xFFFBEA, 0x3D2F00, 0xB8860B},
    {"Ledenets (internal)",       0xF8E1EC, 0xF1B9D2, 0xFFF5FA, 0x4A1030, 0xD0407F},
    {"Neutral (internal)",        0xEFEFEF, 0xE1E1E1, 0xFFFFFF, 0x000000, 0x3875D7},
    {"NextAlpha (internal)",      0xE4E6EB, 0xC9CDD6, 0xFAFBFC, 0x1B1E24, 0x6A4FC9},
    {"SoapSky - Lime (internal)", 0xE8F5D8, 0xC6E69A, 0xF9FFF1, 0x213B0A, 0x6FAF1E},
    {"Terminal4bit (internal)",   0x000080, 0x008080, 0x000000, 0xFFFFFF, 0xFFFF00},
    {"WMP11 (internal)",          0x1C1F26, 0x30353F, 0x101216, 0xDCE3EC, 0x3FA7E0},
    {"Wood (internal)",           0xC8A27A, 0xA97C50, 0xEEDCC5, 0x2B1806, 0x6B3E12},
};
// clang-format on

const Skin* find(const QString& name) {
    for (const Skin& s : kSkins)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

bool isDark(const QColor& c) {
    return c.lightness() < 128;
}

QColor mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The accent as a text colour on `background`: darkened (or lightened on a dark skin) until
// it reads as well as body text should.
QColor readableOn(QColor accent, const QColor& background) {
    for (int i = 0; i < 20 && ContrastRatio(accent, background) < 4.5; ++i)
        accent = isDark(background) ? accent.lighter(115) : accent.darker(115);
    return accent;
}

QPalette paletteOf(const Skin& s) {
    const QColor window(s.window), button(s.button), base(s.base), text(s.text), accent(s.accent);
    // Derives the bevel shades (Light, Midlight, Mid, Dark, Shadow) from the button colour.
    QPalette p(button, window);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::Base, off ? window : base);
        p.setColor(g, QPalette::AlternateBase, mix(base, window, 0.5));
        p.setColor(g, QPalette::Button, button);
        p.setColor(g, QPalette::WindowText, off ? mix(text, window, 0.55) : text);
        p.setColor(g, QPalette::Text, off ? mix(text, window, 0.55) : text);
        p.setColor(g, QPalette::ButtonText, off ? mix(text, button, 0.55) : text);
        p.setColor(g, QPalette::PlaceholderText, mix(text, base, 0.5));
        p.setColor(g, QPalette::Highlight, off ? mix(accent, window, 0.5) : accent);
        p.setColor(g, QPalette::HighlightedText,
                   ContrastRatio(accent, Qt::black) > ContrastRatio(accent, Qt::white) ? Qt::black
                                                                                       : Qt::white);
        p.setColor(g, QPalette::ToolTipBase, base);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::Link, readableOn(accent, base));
        p.setColor(g, QPalette::BrightText, isDark(window) ? Qt::white : Qt::red);
    }
    return p;
}

// The skin's colours for what the palette alone does not say: the page under a tab, the tab
// and pane borders, the group titles.
struct Shades {
    QColor page;  // the selected tab and its page share it: the tab reads as the page's handle
    QColor border;
    QColor tab;  // the other tabs wear the button colour
    QColor hover;
    QColor text;
    QColor title;   // selected tab and group titles: the accent, readable on the page
    QColor accent;  // the selected tab's top edge
    QColor disabledText;
};

Shades shadesOf(const Skin& s) {
    const QColor window(s.window), button(s.button), text(s.text), accent(s.accent);
    Shades d;
    d.page = mix(window, button, 0.3);
    d.border = isDark(window) ? window.lighter(170) : window.darker(135);
    d.tab = button;
    d.hover = mix(button, accent, 0.2);
    d.text = text;
    d.title = readableOn(accent, d.page);
    d.accent = accent;
    d.disabledText = mix(text, button, 0.55);
    return d;
}

// Fusion with the skin's tabs, pane, group titles and group frames drawn directly. A style sheet
// did this before; it costs a rule match on every polish and a slower path on every paint.
class SkinStyle : public QProxyStyle {
    // What a kept picture of a line edit's panel or a sunken label's frame is drawn for.
    struct PanelKey {
        int width;
        int height;
        uint state;
        int lineWidth;
        int direction;
        qint64 palette;
        qreal dpr;
        int element = 0;       // kPanelElement or kFrameElement
        int shape = 0;         // a frame's QFrame::Shape
        int midLineWidth = 0;  // and its mid-line width
        bool operator==(const PanelKey&) const = default;
        friend size_t qHash(const PanelKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.width, k.height, k.state, k.lineWidth, k.direction, k.palette,
                              k.dpr, k.element, k.shape, k.midLineWidth);
        }
    };
    static constexpr int kPanelElement = 1;  // PE_PanelLineEdit
    static constexpr int kFrameElement = 2;  // CE_ShapedFrame

    // An opaque widget's whole panel: it leaves its corners to the style.
    static bool fillsCorners(const QStyleOption* o, const QWidget* w) {
        return w && w->testAttribute(Qt::WA_OpaquePaintEvent) && o->rect == w->rect();
    }

  public:
    explicit SkinStyle(const Shades& shades)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), d_(shades) {}

    void setShades(const Shades& shades) { d_ = shades; }

    // The sunken value labels (statistics, response time) change with every exchange. Filled
    // with the colour behind them they are opaque, so that a new text repaints the label alone
    // instead of every group and page under it.
    void polish(QWidget* w) override {
        QProxyStyle::polish(w);
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label && label->frameShape() == QFrame::Panel &&
            label->frameShadow() == QFrame::Sunken) {
            w->setProperty(kFilledProperty, true);
            w->setAutoFillBackground(true);
            fillBackdrop(w);
        }
    }
    void unpolish(QWidget* w) override {
        if (w->property(kFilledProperty).toBool()) {
            w->setProperty(kFilledProperty, QVariant());
            w->setAutoFillBackground(false);
            QPalette p = w->palette();
            p.setResolveMask(p.resolveMask() & ~(QPalette::ResolveMask(1) << QPalette::Window));
            w->setPalette(p);
        }
        QProxyStyle::unpolish(w);
    }
    // After the application's palette changed.
    void refreshBackdrops() const {
        for (QWidget* w : QApplication::allWidgets())
            if (w->property(kFilledProperty).toBool())
                fillBackdrop(w);
    }

    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        switch (m) {
            // Room around a tab's text: padding 8 and 3, a one-pixel border, a gap of one to
            // the next tab and the two pixels the unselected tabs stand lower.
            case PM_TabBarTabHSpace:
                return 2 * (kTabPadH + 1) + 1;
            case PM_TabBarTabVSpace:
                return 2 * (kTabPadV + 1) + kTabDrop;
            case PM_TabBarTabShiftHorizontal:
            case PM_TabBarTabShiftVertical:
                return 0;
            case PM_TabBarBaseOverlap:
                return 0;
            default:
                return QProxyStyle::pixelMetric(m, o, w);
        }
    }

    QSize sizeFromContents(ContentsType t, const QStyleOption* o, const QSize& size,
                           const QWidget* w) const override {
        if (t == CT_TabBarTab && isNorthTab(o))
            return size;
        return QProxyStyle::sizeFromContents(t, o, size, w);
    }

    QRect subElementRect(SubElement e, const QStyleOption* o, const QWidget* w) const override {
        if (isNorthPane(o)) {
            // The pane reaches one pixel under the tabs, so that the selected tab opens into
            // it; the page fills it inside its one-pixel border.
            if (e == SE_TabWidgetTabPane) {
                QRect r = QProxyStyle::subElementRect(e, o, w);
                r.setTop(r.top() - 1);
                return r;
            }
            if (e == SE_TabWidgetTabContents)
                return subElementRect(SE_TabWidgetTabPane, o, w).adjusted(1, 1, -1, -1);
        }
        return QProxyStyle::subElementRect(e, o, w);
    }

    QRect subControlRect(ComplexControl c, const QStyleOptionComplex* o, SubControl sc,
                         const QWidget* w) const override {
        QRect r = QProxyStyle::subControlRect(c, o, sc, w);
        // The title sits a little right of and below where Fusion puts it, as it always has here.
        if (c == CC_GroupBox && sc == SC_GroupBoxLabel)
            r.translate(2, 1);
        return r;
    }

    int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w,
                  QStyleHintReturn* r) const override {
        if (h == StyleHint(kBackdropStyleHint))
            return w ? int(backdropOf(w).rgba()) : 0;
        if (h == StyleHint(kOpaquePanelStyleHint))
            return 1;
        return QProxyStyle::styleHint(h, o, w, r);
    }

    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p,
                       const QWidget* w) const override {
        switch (e) {
            case PE_FrameTabWidget:
                if (isNorthPane(o)) {
                    p->save();
                    p->setPen(d_.border);
                    p->setBrush(d_.page);
                    p->drawRect(o->rect.adjusted(0, 0, -1, -1));
                    p->restore();
                    return;
                }
                break;
            case PE_FrameGroupBox:
                drawGroupFrame(o, p, w);
                return;
            case PE_PanelLineEdit:
                if (drawCachedPanel(e, o, p, w))
                    return;
                if (fillsCorners(o, w))
                    p->fillRect(o->rect, backdropOf(w));
                break;
            default:
                break;
        }
        QProxyStyle::drawPrimitive(e, o, p, w);
    }

    // A line edit's panel, its antialiased rounded frame above all, is the same at every paint
    // of a field of one size, state and palette, and the measured-value fields repaint at every
    // read: drawn once into a picture, then copied. Only where the painter merely moves; a scaled
    // one (a print) gets the panel drawn.
    bool drawCachedPanel(PrimitiveElement e, const QStyleOption* o, QPainter* p,
                         const QWidget* w) const {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(o);
        if (!frame || o->rect.isEmpty() || p->transform().type() > QTransform::TxTranslate)
            return false;
        const PanelKey key = panelKey(*frame, p, kPanelElement);
        // An opaque field's corners, with the painter that draws its panel rather than one of the
        // field's own. (A picture with that colour in its corners measured dearer to copy than
        // the filling and the translucent panel over it.)
        if (fillsCorners(o, w))
            p->fillRect(o->rect, backdropOf(w));
        p->drawPixmap(o->rect.topLeft(), cachedPicture(key, [&](QPainter* painter, QRect r) {
                          QStyleOptionFrame at = *frame;
                          at.rect = r;
                          QProxyStyle::drawPrimitive(e, &at, painter, w);
                      }));
        return true;
    }

    // The frame of a sunken value label (statistics, response time), which repaints at every
    // exchange: Fusion strokes its rectangle with a pen that is not cosmetic, through the path
    // stroker. Drawn once per size, state and palette, then copied, as a line edit's panel.
    bool drawCachedFrame(const QStyleOption* o, QPainter* p, const QWidget* w) const {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(o);
        if (!frame || o->rect.isEmpty() || p->transform().type() > QTransform::TxTranslate)
            return false;
        p->drawPixmap(
            o->rect.topLeft(),
            cachedPicture(panelKey(*frame, p, kFrameElement), [&](QPainter* painter, QRect r) {
                QStyleOptionFrame at = *frame;
                at.rect = r;
                QProxyStyle::drawControl(CE_ShapedFrame, &at, painter, w);
            }));
        return true;
    }

    static PanelKey panelKey(const QStyleOptionFrame& frame, const QPainter* p, int element) {
        return PanelKey{frame.rect.width(),
                        frame.rect.height(),
                        uint(frame.state),
                        frame.lineWidth,
                        int(frame.direction),
                        frame.palette.cacheKey(),
                        p->device() ? p->device()->devicePixelRatio() : 1.0,
                        element,
                        int(frame.frameShape),
                        frame.midLineWidth};
    }

    template <typename Draw>
    QPixmap cachedPicture(const PanelKey& key, Draw&& draw) const {
        QPixmap picture;
        if (const auto it = panels_.constFind(key);
            it != panels_.cend() && QPixmapCache::find(*it, &picture))
            return picture;
        const QSize size(key.width, key.height);
        picture = QPixmap((QSizeF(size) * key.dpr).toSize());
        picture.setDevicePixelRatio(key.dpr);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            draw(&painter, QRect(QPoint(0, 0), size));
        }
        // Every palette (a skin, a window deactivated) and size makes new keys; the pictures go
        // when the pixmap cache needs room, the keys when there are more than a window shows.
        if (panels_.size() > kMaxPanels) {
            for (const QPixmapCache::Key& k : std::as_const(panels_))
                QPixmapCache::remove(k);
            panels_.clear();
        }
        panels_.insert(key, QPixmapCache::insert(picture));
        return picture;
    }

    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p,
                     const QWidget* w) const override {
        if (e == CE_TabBarTabShape && isNorthTab(o)) {
            drawTabShape(*static_cast<const QStyleOptionTab*>(o), p);
            return;
        }
        if (e == CE_TabBarTabLabel && isNorthTab(o)) {
            drawTabLabel(*static_cast<const QStyleOptionTab*>(o), p);
            return;
        }
        if (e == CE_ShapedFrame && w && w->property(kFilledProperty).toBool() &&
            drawCachedFrame(o, p, w))
            return;
        QProxyStyle::drawControl(e, o, p, w);
    }

    void drawComplexControl(ComplexControl c, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override {
        if (c == CC_GroupBox) {
            if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(o)) {
                // Fusion writes the title in the window text colour; the skin's is the accent.
                QStyleOptionGroupBox titled(*box);
                titled.palette.setColor(QPalette::WindowText, d_.title);
                QProxyStyle::drawComplexControl(c, &titled, p, w);
                return;
            }
        }
        QProxyStyle::drawComplexControl(c, o, p, w);
    }

  private:
    static constexpr const char* kFilledProperty = "tervexBackdropFilled";

    void fillBackdrop(QWidget* w) const {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, backdropOf(w));
        w->setPalette(p);
    }

    static constexpr int kTabPadH = 8;
    static constexpr int kTabPadV = 3;
    static constexpr int kTabDrop = 2;  // how much lower the unselected tabs stand
    static constexpr int kRadius = 3;

    static bool isNorthTab(const QStyleOption* o) {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(o);
        return tab &&
               (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::TriangularNorth);
    }
    static bool isNorthPane(const QStyleOption* o) {
        const auto* pane = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(o);
        return pane &&
               (pane->shape == QTabBar::RoundedNorth || pane->shape == QTabBar::TriangularNorth);
    }

    // The colour behind `w`: the page colour inside a tab page, the window colour elsewhere,
    // under the tint of every group frame around it.
    QColor backdropOf(const QWidget* w) const {
        // Not the widget's own palette: a filled label keeps its backdrop there.
        QColor under =
            (w->parentWidget() ? w->parentWidget() : w)->palette().color(QPalette::Window);
        int frames = 0;
        for (const QWidget* at = w->parentWidget(); at;
             at = at->isWindow() ? nullptr : at->parentWidget()) {
            if (at->autoFillBackground()) {
                under = at->palette().color(at->backgroundRole());
                break;
            }
            if (const auto* box = qobject_cast<const QGroupBox*>(at); box && !box->isFlat())
                ++frames;
            if (qobject_cast<const QStackedWidget*>(at) &&
                qobject_cast<const QTabWidget*>(at->parentWidget())) {
                under = d_.page;
                break;
            }
        }
        for (int i = 0; i < frames; ++i)
            under = over(frameTint(), under);
        return under;
    }

    static QColor over(const QColor& top, const QColor& under) {
        const float a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a),
                                top.greenF() * a + under.greenF() * (1 - a),
                                top.blueF() * a + under.blueF() * (1 - a));
    }

    // Read as the PNG it is: a reader left to guess, or merely told the format, first loads
    // every image plugin to ask whether it reads it (three libraries and theirs, a noticeable
    // part of the start-up).
    const QPixmap& groupFrame() const {
        if (groupFrame_.isNull()) {
            QImageReader reader(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                "png");
            reader.setAutoDetectImageFormat(false);
            groupFrame_ = QPixmap::fromImage(reader.read());
        }
        return groupFrame_;
    }

    // The inside of a group frame: the middle of its picture, a translucent shade.
    const QColor& frameTint() const {
        if (!frameTint_.isValid()) {
            const QImage frame = groupFrame().toImage();
            frameTint_ = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        }
        return frameTint_;
    }

    void drawTabShape(const QStyleOptionTab& tab, QPainter* p) const {
        const bool selected = tab.state & State_Selected;
        const bool hover = (tab.state & State_MouseOver) && (tab.state & State_Enabled);
        // The border box: one pixel of gap on the right; the unselected tabs stand lower.
        QRectF box = QRectF(tab.rect).adjusted(0, selected ? 0 : kTabDrop, -1, 0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        QPainterPath outline;
        const QRectF edge = box.adjusted(0.5, 0.5, -0.5, selected ? 0.5 : -0.5);
        outline.moveTo(edge.bottomLeft());
        outline.lineTo(edge.left(), edge.top() + kRadius);
        outline.quadTo(edge.topLeft(), QPointF(edge.left() + kRadius, edge.top()));
        outline.lineTo(edge.right() - kRadius, edge.top());
        outline.quadTo(edge.topRight(), QPointF(edge.right(), edge.top() + kRadius));
        outline.lineTo(edge.bottomRight());
        if (!selected)
            outline.closeSubpath();  // the unselected tabs have a foot; the selected one opens
        p->setPen(Qt::NoPen);
        p->setBrush(selected ? d_.page : hover ? d_.hover : d_.tab);
        p->drawPath(outline);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(d_.border, 1));
        p->drawPath(outline);
        if (selected) {
            // A thick accent edge on top; at the foot the tab runs into its page.
            QPainterPath top;
            const QRectF thick = box.adjusted(1, 1, -1, 0);
            top.moveTo(thick.left(), thick.top() + kRadius);
            top.quadTo(thick.topLeft(), QPointF(thick.left() + kRadius, thick.top()));
            top.lineTo(thick.right() - kRadius, thick.top());
            top.quadTo(thick.topRight(), QPointF(thick.right(), thick.top() + kRadius));
            p->setPen(QPen(d_.accent, 2));
            p->drawPath(top);
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(d_.page);
            const int y = tab.rect.bottom();
            p->drawLine(tab.rect.left() + 1, y, tab.rect.right() - 2, y);
        } else {
            p->setRenderHint(QPainter::Antialiasing, false);
        }
        p->restore();
    }

    void drawTabLabel(const QStyleOptionTab& tab, QPainter* p) const {
        const bool selected = tab.state & State_Selected;
        QRect text = tab.rect.adjusted(1 + kTabPadH, (selected ? 2 : 1 + kTabDrop) + kTabPadV,
                                       -(2 + kTabPadH), -(1 + kTabPadV));
        QColor pen = !(tab.state & State_Enabled) ? d_.disabledText : selected ? d_.title : d_.text;
        p->save();
        p->setPen(pen);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, &tab))
            flags |= Qt::TextHideMnemonic;
        p->drawText(text, flags, tab.text);
        p->restore();
    }

    // Fusion's frame, its picture read once rather than on every paint.
    void drawGroupFrame(const QStyleOption* o, QPainter* p, const QWidget* w) const {
        constexpr int kTopMargin = 3;  // Fusion's gap above the frame
        const auto* box = qobject_cast<const QGroupBox*>(w);
        int top = kTopMargin;
        if (!box || box->isCheckable() || !box->title().isEmpty())
            top += std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, o, w),
                            o->fontMetrics.height());
        // The picture's sides and middle are translucent and stretched over the group's height.
        // Qt's raster engine hands a blend of more than about a hundred spans to worker threads;
        // on a busy machine, starting and waking them costs several times the blend itself, a
        // few milliseconds at the first paint of the window. Drawn in bands, the same frame
        // clipped to each, every blend stays on this thread. The bands are short enough for the
        // spans a line of child widgets cuts out of the paint region, and meet exactly.
        //
        // The middle of the picture is one colour, which stretched smoothly stays that colour:
        // it is filled with it rather than scaled, and the frame drawn around it.
        const QRect frame = o->rect.adjusted(0, top, 0, 0);
        const QMargins edges(6, 6, 6, 6);
        const QRect middle = frame.marginsRemoved(edges);
        for (int y = frame.top(); y <= frame.bottom(); y += kFrameBand) {
            const QRect band(frame.left(), y, frame.width(), kFrameBand);
            p->save();
            if (middle.intersects(band))
                p->setClipRegion(QRegion(band) - QRegion(middle), Qt::IntersectClip);
            else
                p->setClipRect(band, Qt::IntersectClip);
            qDrawBorderPixmap(p, frame, edges, groupFrame());
            p->restore();
            if (middle.intersects(band))
                p->fillRect(middle & band, frameTint());
        }
    }

    static constexpr int kFrameBand = 32;
    static constexpr qsizetype kMaxPanels = 256;
    mutable QHash<PanelKey, QPixmapCache::Key> panels_;

    Shades d_;
    mutable QPixmap groupFrame_;
    mutable QColor frameTint_;
};

}  // namespace

QStringList SkinNames() {
    QStringList names;
    for (const Skin& s : kSkins)
        names << QString::fromLatin1(s.name);
    return names;
}

bool ApplySkin(const QString& name) {
    const Skin* s = find(name);
    if (!s)
        return false;
    // Fusion draws from the palette alone, so every skin looks the same on every desktop. A
    // change of skin changes the colours of the style in use; only the first one installs it,
    // as that polishes every widget again.
    const Shades shades = shadesOf(*s);
    if (auto* style = dynamic_cast<SkinStyle*>(QApplication::style())) {
        style->setShades(shades);
    } else {
        QApplication::setStyle(new SkinStyle(shades));
    }
    QApplication::setPalette(paletteOf(*s));
    // The widgets take the new palette from posted events; the filled labels, which keep the
    // colour behind them in their own palette, follow once their parents have it.
    if (auto* style = dynamic_cast<SkinStyle*>(QApplication::style()))
        QMetaObject::invokeMethod(
            style, [style] { style->refreshBackdrops(); }, Qt::QueuedConnection);
    return true;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
