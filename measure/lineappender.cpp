/*
 * Keeps a file that only grows by whole lines. open() checks an existing file through
 * prepareExisting(), which compares the first line with the header and reads the last byte. It
 * then opens the file for unbuffered appending and writes the mark and header, or a missing line
 * end. append() writes each line and closes the file on any failure; every failing path stores its
 * message through fail(), which always returns false.
 */
#include "measure/lineappender.h"

#include <QDir>
#include <QFileInfo>

const QByteArray LineAppender::kByteOrderMark("\xEF\xBB\xBF");

QString LineAppender::Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool LineAppender::prepareExisting(qint64 size, const QByteArray& header, const QString& foreign,
                                   bool* needsNewline) {
    QFile in(path_);
    if (!in.open(QIODevice::ReadOnly))
        return fail(tr("Не удалось прочитать файл «%1»: %2").arg(Shown(path_), in.errorString()));
    // Only the first line is compared, and a "\r\n" ending is turned into "\n" so that it still
    // matches a header ended by '\n'.
    QByteArray first = in.readLine(4096);
    if (first.startsWith(kByteOrderMark))
        first.remove(0, kByteOrderMark.size());
    if (first.endsWith("\r\n"))
        first.replace(first.size() - 2, 2, "\n");
    if (first != header)
        return fail(foreign.arg(Shown(path_)));
    // The last byte decides whether a line end is owed: a file ending in "1.5" gets "\n" before
    // the next line, and one ending in "\n" gets nothing.
    char last = '\n';
    if (!in.seek(size - 1) || !in.getChar(&last))
        return fail(tr("Не удалось прочитать файл «%1»: %2").arg(Shown(path_), in.errorString()));
    *needsNewline = last != '\n';
    return true;
}

bool LineAppender::open(const QString& path, const QByteArray& header, const QString& foreign) {
    close();
    error_.clear();
    path_ = path;
    const QFileInfo info(path);
    if (info.isDir())
        return fail(tr("«%1» — это папка, а не файл.").arg(Shown(path)));

    const qint64 size = info.exists() ? info.size() : 0;
    bool needsNewline = false;
    // A device such as /dev/full reports no size; there is nothing in it to check.
    if (size > 0 && info.isFile() && !prepareExisting(size, header, foreign, &needsNewline))
        return false;

    file_.setFileName(path);
    // Unbuffered: every write goes to the system at once, as one whole line.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(tr("Не удалось открыть файл «%1» для записи: %2")
                        .arg(Shown(path), file_.errorString()));
    // A size of zero covers both a missing and an empty file, so each gets the mark and the
    // header.
    if (size == 0)
        return append(kByteOrderMark + header);
    if (needsNewline)
        return append(QByteArray("\n"));
    return true;
}

void LineAppender::close() {
    if (file_.isOpen())
        file_.close();
}

bool LineAppender::append(const QByteArray& line) {
    if (!file_.isOpen())
        return false;
    if (!QFileInfo::exists(path_)) {
        close();
        return fail(
            tr("Запись в файл «%1» остановлена: файл удален или перемещен.").arg(Shown(path_)));
    }
    // Remembered so that a partial write can be cut back: with before at 1000 and 120 bytes of a
    // 300-byte line taken, the size of 1120 is resized to 1000.
    const qint64 before = file_.size();
    if (file_.write(line) != line.size() || !file_.flush()) {
        const QString reason = file_.errorString();
        // What the system took of a refused line is taken back, so that the file ends with a
        // whole line.
        if (file_.size() > before)
            file_.resize(before);
        close();
        return fail(tr("Запись в файл «%1» остановлена: %2").arg(Shown(path_), reason));
    }
    return true;
}

bool LineAppender::fail(const QString& message) {
    error_ = message;
    return false;
}
