#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>

#include "link/crc.h"

// Reply frames as a transducer sends them.
namespace replies {

inline QByteArray withCrc(QByteArray body) {
    const quint16 crc =
        ModbusCrc16(reinterpret_cast<const quint8*>(body.constData()), quint16(body.size()));
    body.append(char(crc >> 8));
    body.append(char(crc & 0xFF));
    return body;
}

inline bool checksumRight(const QByteArray& frame) {
    return ModbusCrc16(reinterpret_cast<const quint8*>(frame.constData()), quint16(frame.size())) ==
           0;
}

// A function 3 reply carrying the given register words.
inline QByteArray read(const QList<quint16>& words, quint8 slave = 1) {
    QByteArray body;
    body.append(char(slave));
    body.append(char(3));
    body.append(char(2 * words.size()));
    for (quint16 w : words) {
        body.append(char(w >> 8));
        body.append(char(w & 0xFF));
    }
    return withCrc(body);
}

// The measured-value block: one float per parameter, high register first; a NaN in
// `values` stands for the no-information marker.
inline QList<quint16> floatWords(const QList<float>& values);
inline QByteArray measuredBlock(const QList<float>& values, quint8 slave = 1) {
    return read(floatWords(values), slave);
}

inline QByteArray exception(quint8 function, quint8 code, quint8 slave = 1) {
    QByteArray body;
    body.append(char(slave));
    body.append(char(function | 0x80));
    body.append(char(code));
    return withCrc(body);
}

// A function 6 write is answered with its own frame; `requestHex` as the tests print frames.
inline QByteArray echo(const QString& requestHex) {
    return QByteArray::fromHex(requestHex.toLatin1());
}

// A function 16 write is answered with the first six bytes of its request.
inline QByteArray write16Reply(const QString& requestHex) {
    return withCrc(QByteArray::fromHex(requestHex.toLatin1()).left(6));
}

// Register words of single-precision values, high register first; NaN stands for the
// no-information marker.
inline QList<quint16> floatWords(const QList<float>& values) {
    QList<quint16> words;
    for (float v : values) {
        quint32 bits = 0xFFFFFFFFu;
        if (v == v)
            std::memcpy(&bits, &v, 4);
        words << quint16(bits >> 16) << quint16(bits & 0xFFFF);
    }
    return words;
}

}  // namespace replies
