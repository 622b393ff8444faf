/*
 * Builds a page's "Связь" group from a Names table and hands its controls out through accessors;
 * any control not created stays null. The port selector always exists. The speed and parity rows
 * hold selectors when names.baud is set; otherwise they hold fixed texts, shown as read-only edits
 * or as sunken labels. With names.address, a row with the logical-number edit and a search button
 * is added below the port settings box.
 */
#include "app/linkgroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/portsettings.h"
#include "widgets/caption.h"
#include "widgets/valuelabel.h"

namespace {

// Not editable, so the selection is always one of the given items.
QComboBox* selector(const char* name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setEditable(false);
    return box;
}

// The text is looked up here in the LinkGroup translation context, so a translation only applies
// if it was made under that context.
QWidget* fixedText(const char* name, const char* text, bool asEdit, QWidget* parent) {
    QWidget* w;
    if (asEdit) {
        auto* e = new QLineEdit(LinkGroup::tr(text), parent);
        e->setReadOnly(true);
        w = e;
    } else {
        auto* l = new QLabel(parent);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        showValue(l, LinkGroup::tr(text));
        w = l;
    }
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

LinkGroup::LinkGroup(const Names& names, QWidget* parent) : QGroupBox(tr("Связь"), parent) {
    setObjectName(QString::fromLatin1(names.group));
    // The group keeps the width of the first page's side column on every page.
    setMaximumWidth(320);
    auto* outer = new QVBoxLayout(this);
    auto* settings = new QGroupBox(tr("Настройки порта"), this);
    settings->setObjectName(QString::fromLatin1(names.group) + QStringLiteral("Port"));
    auto* grid = new QGridLayout(settings);
    outer->addWidget(settings);

    port_ = selector(names.port, PortSettings::portItems(), settings);
    grid->addWidget(CaptionFor(tr("Порт:"), port_, settings), 0, 0);
    grid->addWidget(port_, 0, 1);
    QWidget* baud = nullptr;
    QWidget* parity = nullptr;
    // names.baud alone decides both rows: when it is set, names.parity names the parity selector;
    // otherwise the fixed* names apply. The local baud and parity pointers let the caption and
    // grid code below serve both cases.
    if (names.baud) {
        baud_ = selector(names.baud, PortSettings::baudItems(), settings);
        parity_ = selector(names.parity, PortSettings::parityItemsShown(), settings);
        baud = baud_;
        parity = parity_;
    } else {
        baud = fixedText(names.fixedBaudName, names.fixedBaud, names.fixedAsEdits, settings);
        parity = fixedText(names.fixedParityName, names.fixedParity, names.fixedAsEdits, settings);
    }
    grid->addWidget(CaptionFor(tr("Скорость:"), baud, settings), 1, 0);
    grid->addWidget(baud, 1, 1);
    grid->addWidget(CaptionFor(tr("Паритет:"), parity, settings), 2, 0);
    grid->addWidget(parity, 2, 1);
    if (names.address) {
        // The row belongs to the outer layout and its widgets to the group itself, so it lies
        // outside the "Настройки порта" box.
        auto* row = new QHBoxLayout;
        address_ = new QLineEdit(QStringLiteral("1"), this);
        address_->setObjectName(QString::fromLatin1(names.address));
        address_->setMaximumWidth(50);
        row->addWidget(CaptionFor(tr("Логический номер:"), address_, this));
        row->addWidget(address_);
        // Named after the logical-number field: BitBtnSearch1 beside Edit1, and so on. It sits
        // on the number's row: the settings page below the group has no height to spare.
        search_ = new QPushButton(tr("Поиск прибора"), this);
        search_->setObjectName(QStringLiteral("BitBtnSearch") +
                               QString::fromLatin1(names.address).right(1));
        search_->setToolTip(
            tr("Найти прибор на линии: скорость, паритет и "
               "логический номер"));
        row->addWidget(search_);
        outer->addLayout(row);
    }
}
