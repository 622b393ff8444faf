#include "widgets/caption.h"

#include <QStyle>

bool CaptionLabel::plainLine() const {
    // What the shortcut of a buddy would add, the layout of a rich or wrapped text, a picture,
    // a frame or an indent, and the room QLabel keeps for a missing text: its own measure covers
    // those.
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    return plain && !text().isEmpty() && !wordWrap() && pixmap().isNull() && frameWidth() == 0 &&
           indent() <= 0 &&
           !(textInteractionFlags() &
             (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) &&
           !(buddy() && text().contains(QLatin1Char('&')));
}

QSize CaptionLabel::measure() const {
    ensurePolished();
    const Key key{text(),        font(),           alignment(), margin(), contentsMargins(),
                  minimumSize(), layoutDirection()};
    if (measured_ && key == key_)
        return size_;
    // The one line of text, as QLabel measures it: centring is left out so that no rounding of
    // a halved width enters the size.
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) &
                      ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const QMargins m = contentsMargins();
    const int extra = 2 * margin();
    const QRect br =
        fontMetrics().boundingRect(0, 0, 2000 - extra - m.left() - m.right(), 2000, flags, text());
    size_ =
        QSize(br.width() + extra + m.left() + m.right(), br.height() + extra + m.top() + m.bottom())
            .expandedTo(minimumSize());
    key_ = key;
    measured_ = true;
    return size_;
}

QSize CaptionLabel::sizeHint() const {
    return plainLine() ? measure() : QLabel::sizeHint();
}

QSize CaptionLabel::minimumSizeHint() const {
    return plainLine() ? measure() : QLabel::minimumSizeHint();
}
