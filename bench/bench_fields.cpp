// What it costs a Qt window to show 27 changing values, whatever program feeds them: the floor
// under the main window's polling figure.
//
//   xvfb-run -a bench_fields [--seconds S] [--rate HZ] [kind...]
//
// For each kind [all of them] a fresh window with 27 value widgets beside their captions gets
// all 27 texts changed HZ times a second [5, about what the window sees at a 100 ms period from
// a 9600-baud device] for S seconds [20], after one second to settle. Prints the CPU of this
// process as a share of one core and per update. Kinds:
//   lineedit   read-only QLineEdit, as the value fields are
//   noframe    the same without its frame
//   label      sunken QLabel of fixed size
//   surface    one widget that paints all 27, each value on a panel copied from a picture,
//              and updates only the cells that changed
//   none       the window and its timer, no values
//   skinned    read-only QLineEdit under this program's skin style (Neutral), which copies the
//              panel from a picture
//   valuefield this program's value field under that skin: opaque, a number drawn from its glyphs
// The two skinned kinds set the skin for their own window only.
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/skins.h"
#include "benchclock.h"
#include "widgets/valuefield.h"

namespace {

constexpr int kValues = 27;
constexpr int kRows = 10;
const QStringList kAllKinds = {"lineedit", "noframe", "label",     "surface",
                               "none",     "skinned", "valuefield"};

class Surface : public QWidget {
  public:
    Surface() {
        for (int i = 0; i < kValues; ++i)
            cells_.append({QRect(10 + 180 * (i / kRows), 10 + 30 * (i % kRows), 110, 22), {}});
        setMinimumSize(560, 320);
    }
    void set(int i, const QString& text) {
        cells_[i].text = text;
        update(cells_[i].rect);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (panel_.isNull()) {
            panel_ = QPixmap(cells_[0].rect.size());
            panel_.fill(Qt::transparent);
            QPainter q(&panel_);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(palette().color(QPalette::Mid));
            q.setBrush(palette().color(QPalette::Base));
            q.drawRoundedRect(QRectF(panel_.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
        for (const Cell& c : cells_) {
            if (!e->region().intersects(c.rect))
                continue;
            p.drawPixmap(c.rect.topLeft(), panel_);
            p.drawText(c.rect.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, c.text);
        }
    }

  private:
    struct Cell {
        QRect rect;
        QString text;
    };
    QList<Cell> cells_;
    QPixmap panel_;
};

// Builds the window of one kind and returns how to set value i.
std::function<void(int, const QString&)> build(const QString& kind, QWidget* window) {
    auto* grid = new QGridLayout(window);
    if (kind == u"surface") {
        auto* surface = new Surface;
        grid->addWidget(surface, 0, 0);
        return [surface](int i, const QString& t) { surface->set(i, t); };
    }
    if (kind == u"none") {
        grid->addWidget(new QLabel(QStringLiteral("no values")), 0, 0);
        return [](int, const QString&) {};
    }
    QList<QLineEdit*> edits;
    QList<QLabel*> labels;
    for (int i = 0; i < kValues; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Value %1 =").arg(i + 1)), i % kRows,
                        2 * (i / kRows));
        QWidget* value = nullptr;
        if (kind == u"label") {
            auto* l = new QLabel;
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setFixedSize(110, 22);
            labels.append(l);
            value = l;
        } else {
            auto* e = kind == u"valuefield" ? new ValueField : new QLineEdit;
            e->setReadOnly(true);
            e->setFrame(kind != u"noframe");
            edits.append(e);
            value = e;
        }
        grid->addWidget(value, i % kRows, 2 * (i / kRows) + 1);
    }
    if (!labels.isEmpty())
        return [labels](int i, const QString& t) { labels[i]->setText(t); };
    return [edits](int i, const QString& t) { edits[i]->setText(t); };
}

void measure(const QString& kind, double seconds, int rate) {
    const bool skinned = kind == u"skinned" || kind == u"valuefield";
    if (skinned && !ApplySkin(QStringLiteral("Neutral (internal)"))) {
        std::fprintf(stderr, "bench_fields: the skin did not apply\n");
        return;
    }
    QWidget window;
    const auto set = build(kind, &window);
    window.resize(1000, 700);
    window.show();
    QTimer tick;
    int updates = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++updates;
        for (int i = 0; i < kValues; ++i)
            set(i, QString::number(220.0 + updates * 0.013 + i, 'f', 2));
    });
    QEventLoop loop;
    double cpuStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, &loop, [&] {
        cpuStart = cpuSeconds();
        wall.start();
        tick.start(1000 / rate);
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    });
    loop.exec();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("  %-10s CPU %.2f %% of one core (%.0f us per update, %d updates)\n",
                qPrintable(kind), 100.0 * cpu / (double(wall.elapsed()) / 1000.0),
                updates ? cpu * 1e6 / updates : 0.0, updates);
    std::fflush(stdout);
    if (skinned) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    double seconds = 20;
    int rate = 5;
    QStringList kinds;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--seconds" && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == u"--rate" && i + 1 < args.size())
            rate = args[++i].toInt();
        else if (kAllKinds.contains(args[i]))
            kinds.append(args[i]);
        else {
            std::fprintf(stderr,
                         "usage: bench_fields [--seconds S] [--rate HZ] "
                         "[lineedit|noframe|label|surface|none|skinned|valuefield]...\n");
            return 2;
        }
    }
    if (seconds <= 0 || rate <= 0 || rate > 1000) {
        std::fprintf(stderr, "bench_fields: seconds and rate must be positive\n");
        return 2;
    }
    if (kinds.isEmpty())
        kinds = kAllKinds;
    std::printf("27 values, %d updates a second, %.0f s each, platform %s\n", rate, seconds,
                qPrintable(QGuiApplication::platformName()));
    for (const QString& kind : kinds)
        measure(kind, seconds, rate);
    return 0;
}
