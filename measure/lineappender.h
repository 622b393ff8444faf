#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

// A text file that only ever grows by whole lines: the writer shared by the CSV log of
// measured values and the journal of writes.
//
// A new or empty file gets a UTF-8 byte order mark and the header line. An existing file is
// taken only when its first line is that header (a file of some other kind would be spoilt by
// our lines); a last line left without its end by a crash elsewhere is ended first, so that the
// next line does not run on from it. Each line goes to the system in one write of the whole
// line, with no buffer of our own in between, so a crash of the program loses at most the line
// being written; a line the system refused part-way is cut off again. Lines are not synced to
// the disk one by one: a power cut may lose what the system had not yet written out.
//
// A failed write, or the file vanishing from its path (on Unix a removed file takes writes
// without complaint; they would all be lost), closes the file; errorString() then holds the
// operator's message.
class LineAppender {
    Q_DECLARE_TR_FUNCTIONS(LineAppender)

  public:
    static const QByteArray kByteOrderMark;

    LineAppender() = default;
    LineAppender(const LineAppender&) = delete;
    LineAppender& operator=(const LineAppender&) = delete;
    ~LineAppender() { close(); }

    // `header` is one line ended by '\n'. `foreign` is the message for an existing file whose
    // first line is not `header`; "%1" in it is the file's name. On false the file stays
    // closed and errorString() says why.
    bool open(const QString& path, const QByteArray& header, const QString& foreign);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return path_; }
    QString errorString() const { return error_; }

    // One whole line, ended by '\n'. False, with the file closed, when it did not go out.
    bool append(const QByteArray& line);

    // The path as the operator's system writes it.
    static QString Shown(const QString& path);

  private:
    bool prepareExisting(qint64 size, const QByteArray& header, const QString& foreign,
                         bool* needsNewline);
    bool fail(const QString& message);

    QFile file_;
    QString path_;
    QString error_;
};
