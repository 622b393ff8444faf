#pragma once
// What a frame sent to the transducer wrote, in the operator's words, and what the device
// held there before as far as the program has read it. Everything is taken from the bytes
// on the line, so any sender (a page, the command line) is described alike.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace records {

// One write as the journal names it.
struct DecodedWrite {
    int slave = -1;  // logical number, -1 for the remote indicator (a frame of its own)
    int firstRegister = -1;
    int registerCount = 0;
    QString registerText;  // "520", "1024–1026", "—" for the remote indicator
    QString name;          // what the register is, in the operator's words
    QString value;         // the new value, written as the page shows it
    QList<quint16> words;  // the words written (empty for the remote indicator)
};

// The written-to registers of a function 6 or 16 frame, or the settings frame of the remote
// indicator; nullopt for anything else (reads, garbage, short frames).
std::optional<DecodedWrite> DecodeWrite(const QByteArray& frame);

// The name and value text of words written from `reg` on.
QString RegisterName(quint16 reg, int count);
QString ValueText(quint16 reg, const QList<quint16>& words);
// Up to 7 significant digits with a point, whatever the locale: "57.74", "19.987".
QString FloatText(float v);
float WordsToFloat(quint16 high, quint16 low);

// What the reads seen on the line have shown of each device (by logical number): the words of
// its main parameter block, set-up block, scheme and rated values, kept in the form a write of
// the same registers takes, so that a write's old value is described as its new one is; and
// the last settings frame of the remote indicator.
class DeviceMemory {
  public:
    // A read request and the normal reply that was accepted for it.
    void observeRead(const QByteArray& request, const QByteArray& reply);
    // A write the device confirmed now holds the written value.
    void observeConfirmedWrite(const QByteArray& request);
    // A settings frame read from the remote indicator.
    void observeRemoteIndicator(const QByteArray& frame);

    std::optional<quint16> deviceNumber(int slave) const;
    std::optional<quint16> programVersion(int slave) const;
    std::optional<bool> twoElement(int slave) const;
    // The four rated values as the device holds them: primary values already taken back by
    // the factor 1.3 the device reads them out with.
    std::optional<std::array<float, 4>> ratedValues(int slave) const;
    // The old value of a decoded write in the form of its new value; empty when not known.
    QString oldValue(const DecodedWrite& w) const;

    void clear();

  private:
    std::optional<quint16> word(int slave, quint16 reg) const;
    void setWord(int slave, quint16 reg, quint16 value) { words_[key(slave, reg)] = value; }
    static quint32 key(int slave, quint16 reg) { return (quint32(slave & 0xFF) << 16) | reg; }

    QHash<quint32, quint16> words_;
    QByteArray remoteIndicator_;
};

}  // namespace records
