#pragma once
#include <QString>

// Operator text for a device exception code; an empty text for codes the device does not
// document (no message is shown for those). The Russian text, as the journal of writes and the
// calibration reports keep it whatever the language.
QString ExceptionReplyText(quint8 code);
// The same text in the language of the program, for showing.
QString ExceptionReplyDisplayText(quint8 code);
