#pragma once
// What a person sees of a widget tree, for the tests of a translation: window titles, captions,
// items, table headers (and cells, where they are the program's words), tool tips and suffixes,
// each with the object it was found on. And the English translator the tests install:
// translations/tervex_en.ts, compiled at build time into TERVEX_EN_QM_DIR.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>
#include <memory>
#include <vector>

namespace visibletexts {

inline bool HasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return cyrillic.match(text).hasMatch();
}

struct Options {
    // Whether the cells of item views are the program's words (not data it shows). A combo
    // box's items are always read.
    bool cells = true;
};

// "ObjectName.what: text" for every text on `root` and its children. Text documents (a report's
// preview) are left to the caller: they mix labels and recorded data.
inline QStringList Collect(const QWidget* root, Options options = {}) {
    QStringList out;
    auto add = [&out](const QObject* o, const char* what, const QString& text) {
        if (!text.trimmed().isEmpty())
            out << QStringLiteral("%1(%2).%3: %4")
                       .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName(),
                            QLatin1String(what), text);
    };
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (w->isWindow())
            add(w, "windowTitle", w->windowTitle());
        add(w, "toolTip", w->toolTip());
        if (auto* l = qobject_cast<const QLabel*>(w))
            add(w, "text", l->text());
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            add(w, "text", b->text());
        if (auto* g = qobject_cast<const QGroupBox*>(w))
            add(w, "title", g->title());
        if (auto* e = qobject_cast<const QLineEdit*>(w))
            add(w, "placeholderText", e->placeholderText());
        if (auto* s = qobject_cast<const QSpinBox*>(w)) {
            add(w, "prefix", s->prefix());
            add(w, "suffix", s->suffix());
        }
        if (auto* s = qobject_cast<const QDoubleSpinBox*>(w)) {
            add(w, "prefix", s->prefix());
            add(w, "suffix", s->suffix());
        }
        if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
            add(w, "specialValueText", s->specialValueText());
        if (auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(w, "itemText", c->itemText(i));
        if (auto* t = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(w, "tabText", t->tabText(i));
        // A header view shows its table's model: read through the table.
        auto* v = qobject_cast<const QAbstractItemView*>(w);
        if (v && v->model() && !qobject_cast<const QHeaderView*>(w)) {
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c)
                add(w, "header", m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; options.cells && r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex i = m->index(r, c);
                    add(w, "item", i.data().toString());
                    add(w, "itemToolTip", i.data(Qt::ToolTipRole).toString());
                }
        }
    }
    return out;
}

// The collected texts that still hold a Cyrillic letter, after taking out `exempt` parts (data
// shown as it is, names another folder translates).
inline QStringList Untranslated(const QStringList& texts, const QStringList& exempt = {}) {
    QStringList out;
    for (const QString& t : texts) {
        QString rest = t;
        for (const QString& e : exempt)
            if (!e.isEmpty())
                rest.replace(e, QString());
        if (HasCyrillic(rest))
            out << t;
    }
    return out;
}

inline QStringList UntranslatedIn(const QWidget* root, Options options = {},
                                  const QStringList& exempt = {}) {
    return Untranslated(Collect(root, options), exempt);
}

// Installs the English translation for the life of the object.
class English {
  public:
    English() {
        const QDir dir(QStringLiteral(TERVEX_EN_QM_DIR));
        for (const QString& name : dir.entryList({QStringLiteral("*_en.qm")}, QDir::Files)) {
            auto t = std::make_unique<QTranslator>();
            if (t->load(dir.filePath(name)) && QCoreApplication::installTranslator(t.get()))
                translators_.push_back(std::move(t));
        }
    }
    ~English() {
        for (const auto& t : translators_)
            QCoreApplication::removeTranslator(t.get());
    }
    bool loaded() const { return !translators_.empty(); }

  private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

}  // namespace visibletexts
