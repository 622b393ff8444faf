#pragma once
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringView>
#include <array>

// The glyphs a number is written with (digits, signs, separators, blanks), looked up once per font,
// so that a value which changes at every read is drawn without laying its text out again: one
// glyph after another, each moved on by its advance.
//
// That is only what a text layout does when the font neither kerns nor joins any two of these
// characters. A font is taken only after a layout of every pair of them has given exactly those
// glyphs at exactly those places; any other font, and any text with another character, is left
// to the layout.
class PlainGlyphs {
  public:
    // The glyphs of `font`, or nullptr when it does not draw numbers one glyph after another.
    static const PlainGlyphs* forFont(const QFont& font);

    // `text` as a run whose first glyph's origin is at x = 0 on the baseline, and the width of
    // its advances. False, with `run` untouched, when `text` has a character outside the set.
    bool layOut(QStringView text, QGlyphRun* run, qreal* width) const;

    // From the top of a line of this font to its baseline, as a text layout places it.
    qreal ascent() const { return ascent_; }

    // The characters drawn this way.
    static constexpr std::array<char16_t, 16> kCharacters = {
        u'0', u'1', u'2', u'3', u'4', u'5', u'6',      u'7',
        u'8', u'9', u'.', u',', u'-', u' ', u'\u00A0', u'\u202F'};

  private:
    explicit PlainGlyphs(const QFont& font);
    static int slot(char16_t c);

    QRawFont raw_;
    std::array<quint32, kCharacters.size()> glyphs_{};
    std::array<qreal, kCharacters.size()> advances_{};
    std::array<qreal, kCharacters.size()> overhangs_{};  // of a line ending in the glyph
    qreal ascent_ = 0;
    bool usable_ = false;
};
