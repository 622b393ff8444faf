#include "widgets/plainglyphs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A window writes its numbers in a handful of fonts; a skin or a page of another size adds one.
constexpr std::size_t kMaxFonts = 16;

using Known = std::vector<std::pair<QFont, std::unique_ptr<PlainGlyphs>>>;

Known& known() {
    static Known* list = [] {
        // Raw fonts hold font engines, which must go before the application does.
        qAddPostRoutine([] { known().clear(); });
        return new Known;
    }();
    return *list;
}

}  // namespace

const PlainGlyphs* PlainGlyphs::forFont(const QFont& font) {
    Known& list = known();
    for (const auto& [f, glyphs] : list)
        if (f == font)
            return glyphs->usable_ ? glyphs.get() : nullptr;
    if (list.size() >= kMaxFonts)
        list.clear();
    list.emplace_back(font, std::unique_ptr<PlainGlyphs>(new PlainGlyphs(font)));
    return list.back().second->usable_ ? list.back().second.get() : nullptr;
}

int PlainGlyphs::slot(char16_t c) {
    for (std::size_t i = 0; i < kCharacters.size(); ++i)
        if (kCharacters[i] == c)
            return int(i);
    return -1;
}

bool PlainGlyphs::layOut(QStringView text, QGlyphRun* run, qreal* width) const {
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int k = slot(text[i].unicode());
        if (k < 0 || glyphs_[k] == 0)
            return false;
        glyphs[i] = glyphs_[k];
        positions[i] = QPointF(x, 0);
        x += advances_[k];
    }
    run->setRawFont(raw_);
    run->setGlyphIndexes(glyphs);
    run->setPositions(positions);
    *width = text.isEmpty() ? x : x + overhangs_[slot(text.back().unicode())];
    return true;
}

PlainGlyphs::PlainGlyphs(const QFont& font) : raw_(QRawFont::fromFont(font)) {
    if (!raw_.isValid())
        return;
    // Laid out as a line edit lays out its text.
    struct Line {
        qreal width = -1;
        QList<QGlyphRun> runs;
    };
    auto layOutLine = [&font](const QString& text) {
        QTextLayout layout(text, font);
        QTextOption option = layout.textOption();
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return line.isValid() ? Line{line.naturalTextWidth(), layout.glyphRuns()} : Line{};
    };

    // Characters the font itself lacks are drawn from another font by the layout: they stay out.
    QString present;
    for (std::size_t i = 0; i < kCharacters.size(); ++i) {
        const QString c = QChar(kCharacters[i]);
        const QList<quint32> g = raw_.glyphIndexesForString(c);
        if (g.size() != 1 || g.first() == 0)
            continue;
        glyphs_[i] = g.first();
        advances_[i] = raw_.advancesForGlyphIndexes(g).first().x();
        // A line reaches as far as the ink of its last glyph where that sticks out past its
        // advance; the layout alone knows by how much (by the glyph's hinted metrics).
        const Line alone = layOutLine(c);
        if (alone.width < advances_[i])
            return;
        overhangs_[i] = alone.width - advances_[i];
        present += c;
    }
    if (present.isEmpty())
        return;

    // Every pair once.
    QString pairs;
    for (QChar a : std::as_const(present))
        for (QChar b : std::as_const(present)) {
            pairs += a;
            pairs += b;
        }
    const Line line = layOutLine(pairs);
    QGlyphRun mine;
    qreal width = 0;
    if (line.runs.size() != 1 || !layOut(pairs, &mine, &width))
        return;
    const QGlyphRun& theirs = line.runs.first();
    if (theirs.glyphIndexes() != mine.glyphIndexes() || theirs.positions().isEmpty() ||
        line.width != width)
        return;
    ascent_ = theirs.positions().first().y();
    const QList<QPointF> at = theirs.positions();
    const QList<QPointF> own = mine.positions();
    for (qsizetype i = 0; i < at.size(); ++i)
        if (at[i] != QPointF(own[i].x(), ascent_))
            return;
    // A line edit places its text by the taller of the font's height and the text's bounds.
    const QFontMetrics metrics(font);
    if (metrics.boundingRect(present).height() > metrics.height())
        return;
    usable_ = true;
}
