#pragma once
#include <QColor>
#include <QPixmap>
#include <QWidget>

class LampState;

// A round status lamp: lit in its lit colour, or dark in its unlit colour. Bound to a
// LampState it follows that state's visibility, lit flag and colour.
class StatusLamp : public QWidget {
    Q_OBJECT
  public:
    explicit StatusLamp(QWidget* parent = nullptr);

    void bind(LampState* state);
    bool lit() const { return lit_; }
    QColor litColor() const { return litColor_; }
    QColor unlitColor() const { return unlitColor_; }
    void setLit(bool on);
    void setLitColor(const QColor& c);
    void setUnlitColor(const QColor& c);

    // While held, changes of the lamp are not painted. Once the hold has ended and the event
    // loop is reached again, the lamp is painted if it then looks other than when it was painted
    // last, and only then.
    void holdPainting(bool on);
    bool paintingHeld() const { return held_; }

    QSize sizeHint() const override { return {16, 16}; }

    // The lamp's picture: `fill` as a lit or dark lamp in `r`, on `backdrop`.
    static void paintLamp(QPainter& p, const QRect& r, const QColor& fill, bool lit,
                          const QColor& backdrop);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void follow();
    void changed();
    bool held_ = false;
    bool settling_ = false;  // the hold has ended, the lamp is judged at the next pass
    LampState* state_ = nullptr;
    bool lit_ = false;
    QColor litColor_ = Qt::green;
    QColor unlitColor_;

    // The picture last painted, and what it was painted for.
    struct PictureKey {
        QSize size;
        bool lit = false;
        QRgb fill = 0;
        QRgb backdrop = 0;
        qreal dpr = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey pictureKey_;
    QPixmap picture_;
};
