/*
 * Builds a page of six editable selectors in a titled group, held at the top left by stretches.
 * Every selector offers the same item texts, and the page sends and receives nothing.
 */
#include "settings/currentconverterpage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

CurrentConverterPage::CurrentConverterPage(const PageContext& /*ctx*/, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSAmp"));

    auto* given = new QGroupBox(tr("Задаваемые параметры"), this);
    given->setObjectName(QStringLiteral("GroupBoxCurParams"));
    auto* givenColumn = new QVBoxLayout(given);
    auto* names = new QGroupBox(tr("Наименование"), given);
    names->setObjectName(QStringLiteral("GroupBoxCurParamNames"));
    givenColumn->addWidget(names);
    auto* namesColumn = new QVBoxLayout(names);

    const QStringList items = CurrentConverterItemTexts();
    // Box k starts on item k, so the six selectors open on different items. Their names run from
    // CBCurParamName00 to CBCurParamName05, and all of them take the group title as their
    // accessible name.
    for (int k = 0; k < kSelectorCount; ++k) {
        auto* box = new QComboBox(names);
        box->setObjectName(QStringLiteral("CBCurParamName0%1").arg(k));
        box->setEditable(true);
        // NoInsert keeps typed text out of the item list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        box->setCurrentIndex(k);
        box->setMinimumWidth(250);
        box->setAccessibleName(names->title());
        namesColumn->addWidget(box);
        CBCurParamName[size_t(k)] = box;
    }

    auto* row = new QHBoxLayout;
    row->addWidget(given);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addStretch(1);
}

QComboBox* CurrentConverterPage::selector(int k) const {
    // Any k outside 0 to kSelectorCount - 1 gives nullptr and leaves the array untouched.
    return k >= 0 && k < kSelectorCount ? CBCurParamName[size_t(k)] : nullptr;
}
