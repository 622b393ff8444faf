/*
 * Builds the grid of measured values: one group box per measurement group, each holding a caption
 * and a right-aligned value field for every row of that group. kGroups slices kRows into groups.
 * The constructor walks the groups in the requested order and places each box in the next cell of
 * a grid that fills row by row. It files every field under its catalogue index, so field() and
 * clear() reach it by that index whatever the layout.
 */
#include "measure/measuredgridview.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "widgets/caption.h"
#include "widgets/valuefield.h"

namespace {

// One value field: its caption, the tail of its object names and the catalogue index it shows. The
// indices of the 29 rows take each value from 0 to 28 exactly once, so placing each group once
// gives each index exactly one field.
struct FieldRow {
    const char* label;  // exact text, trailing blanks and the Latin/Cyrillic mix included
    const char* suffix;
    int index;  // catalogue index
};

// clang-format off
constexpr FieldRow kRows[] = {
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Uan, B = "), "Ua", 0},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ubn, B = "), "Ub", 1},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ucn, B = "), "Uc", 2},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Uср, B = "), "U", 26},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Uab, B = "), "Uab", 6},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ubc, B = "), "Ubc", 7},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Uca, B = "), "Uca", 8},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Uср, B = "), "UL", 28},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ia, A = "), "Ia", 3},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ib, A = "), "Ib", 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ic, A = "), "Ic", 5},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Iср, A = "), "I", 27},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Pa, Bт = "), "Pa", 9},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Pb, Bт = "), "Pb", 10},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Pc, Bт = "), "Pc", 11},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "P,  Bт ="), "P", 21},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Qa, вар = "), "Qa", 12},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Qb, вар = "), "Qb", 13},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Qc, вар = "), "Qc", 14},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Q, вар = "), "Q", 22},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Sa, BА = "), "Sa", 15},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Sb, BА = "), "Sb", 16},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Sc, BА = "), "Sc", 17},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "S,  BА ="), "S", 23},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Kpa ="), "CosFa", 18},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Kpb ="), "CosFb", 19},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Kpc ="), "CosFc", 20},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Kp   ="), "CosF", 24},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "F, Гц ="), "Frec", 25},
};
// clang-format on

struct GroupRows {
    const char* caption;
    const char* suffix;
    int firstRow;  // into kRows
    int rowCount;  // a group of four has a separator before its total or average row
};

// In the order of MeasuredGridView::Group.
// clang-format off
constexpr GroupRows kGroups[] = {
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Напряжение"), "U", 0, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Напряжение линейное"), "UL", 4, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Ток"), "I", 8, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Мощность активная"), "P", 12, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Мощность реактивная"), "Q", 16, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Мощность полная"), "S", 20, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Коэффициент мощности"), "CosF", 24, 4},
    {QT_TRANSLATE_NOOP("MeasuredGridView", "Частота"), "F", 28, 1},
};
// clang-format on

static_assert(std::size(kRows) == kParameterCount);
static_assert(std::size(kGroups) == MeasuredGridView::kGroupCount);

// Every value field gets this fixed width in pixels, so the fields line up across the boxes.
constexpr int kFieldWidth = 110;

}  // namespace

MeasuredGridView::MeasuredGridView(const QString& nameInfix, int columns, const QList<Group>& order,
                                   QWidget* parent)
    : QWidget(parent), columns_(std::max(columns, 1)) {
    // Object names join kind, infix and suffix: with an empty infix, the field for Ua is named
    // "EditUa".
    auto name = [&nameInfix](const char* kind, const char* suffix) {
        return QString::fromLatin1(kind) + nameInfix + QString::fromLatin1(suffix);
    };

    grid_ = new QGridLayout(this);
    grid_->setObjectName(name("Grid", "Groups"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(6);

    // Only the length of `order` is checked: a list of any other length, the empty one included,
    // is replaced by the groups in enum order.
    QList<Group> cells = order;
    if (cells.size() != kGroupCount) {
        cells.clear();
        for (int g = 0; g < kGroupCount; ++g)
            cells << Group(g);
    }
    int cell = 0;
    for (Group placed : cells) {
        const GroupRows& g = kGroups[placed];
        auto* box = new QGroupBox(tr(g.caption), this);
        box->setObjectName(name("GroupBox", g.suffix));
        auto* rows = new QGridLayout(box);
        rows->setContentsMargins(6, 4, 6, 6);
        rows->setVerticalSpacing(3);
        int line = 0;
        for (int r = 0; r < g.rowCount; ++r) {
            const FieldRow& row = kRows[g.firstRow + r];
            // Only the last row of a multi-row group is preceded by a separator, so the single
            // frequency row has none.
            if (g.rowCount > 1 && r == g.rowCount - 1) {
                auto* bevel = new QFrame(box);
                bevel->setObjectName(name("Bevel", row.suffix));
                bevel->setFrameShape(QFrame::HLine);
                bevel->setFrameShadow(QFrame::Sunken);
                rows->addWidget(bevel, line++, 0, 1, 2);
            }
            auto* edit = new ValueField(box);
            edit->setObjectName(name("Edit", row.suffix));
            edit->setFixedWidth(kFieldWidth);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const QString caption = tr(row.label);
            auto* label = new CaptionLabel(caption, box);
            label->setObjectName(name("Label", row.suffix));
            label->setTextFormat(Qt::PlainText);
            label->setBuddy(edit);
            // The trimmed caption, such as "Uan, B =" from "Uan, B = ", names the field for screen
            // readers.
            edit->setAccessibleName(caption.trimmed());
            rows->addWidget(label, line, 0);
            rows->addWidget(edit, line, 1, Qt::AlignRight);
            ++line;
            fields_[row.index] = edit;
        }
        rows->setRowStretch(line, 1);
        // Cells fill row by row: with three columns the eight boxes take cells 0 to 7, with box 7
        // at row 2, column 1, and cell 8 at row 2, column 2 stays free.
        grid_->addWidget(box, cell / columns_, cell % columns_);
        ++cell;
    }
}

// An index outside 0 to 28 gives nullptr instead of reading past the array.
QLineEdit* MeasuredGridView::field(int index) const {
    return index >= 0 && index < kParameterCount ? fields_[index] : nullptr;
}

// Empties every field; each slot must have been given a field by the constructor.
void MeasuredGridView::clear() {
    for (QLineEdit* edit : fields_)
        edit->clear();
}
