#pragma once
// The configuration file of the working directory (each test runs in a fresh one), written and
// read as raw bytes: what the program makes of it, and what it leaves there, byte for byte.
#include <QByteArray>
#include <QFile>
#include <QtTest>

inline void writeIni(const QByteArray& content) {
    QFile f(QStringLiteral("Tervex.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

inline QByteArray readIni() {
    QFile f(QStringLiteral("Tervex.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
