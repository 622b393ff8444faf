/*
 * Maps a device exception code to its operator text. One lookup gives a Russian source text, a
 * fixed Modbus name, or nothing for codes without a text. ExceptionReplyText returns that text
 * unchanged; ExceptionReplyDisplayText passes it through the translator. Both return an empty
 * string when the lookup finds nothing.
 */
#include "link/exceptiontexts.h"

#include <QCoreApplication>

namespace {

// The Modbus names of the codes without a text of their own are the same in every language.
const char* rawText(quint8 code) {
    // Codes 7 and 70 share one text. Any code not listed, such as 9 or 72, falls to the default.
    switch (code) {
        case 0:
            return "MB_EX_NONE";
        case 1:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Код запроса не поддерживается");
        case 2:
            return QT_TRANSLATE_NOOP("ExceptionTexts",
                                     "Адрес данных указанный в запросе не доступен");
        case 3:
            return QT_TRANSLATE_NOOP("ExceptionTexts",
                                     "Данные в запросе являются недопустимой величиной");
        case 4:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Невосстанавливаемая ошибка");
        case 5:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Обработка запроса требует много времени");
        case 6:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Подчиненный занят обработкой команды");
        case 7:
        case 70:
            return QT_TRANSLATE_NOOP("ExceptionTexts",
                                     "На изменяемый параметр установлена аппаратная защита");
        case 8:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Ошибка паритета");
        case 10:
            return "MB_EX_GATEWAY_PATH_FAILED";
        case 11:
            return "MB_EX_GATEWAY_TGT_FAILED";
        case 64:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Начало информации не кратно размерности");
        case 65:
            return QT_TRANSLATE_NOOP(
                "ExceptionTexts", "Размер запрашиваемой информации превышает допустимую величину");
        case 66:
            return QT_TRANSLATE_NOOP("ExceptionTexts",
                                     "По запрашиваемому адресу информация отсутствует или закрыта");
        case 67:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Не указан точный размер информации");
        case 68:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "недопустимый сетевой адрес");
        case 69:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Попытка установить недопустимое значение");
        case 71:
            return QT_TRANSLATE_NOOP("ExceptionTexts", "Передан неверный пароль");
        default:
            // A null pointer is how both callers learn that a code has no text, and they turn it
            // into an empty QString.
            return nullptr;
    }
}

}  // namespace

QString ExceptionReplyText(quint8 code) {
    const char* text = rawText(code);
    // The literals hold Cyrillic, so they are decoded as UTF-8.
    return text ? QString::fromUtf8(text) : QString();
}

QString ExceptionReplyDisplayText(quint8 code) {
    const char* text = rawText(code);
    // The context must match the one given to QT_TRANSLATE_NOOP, or no translation is found.
    // Without a translation, translate returns the source text, as it does for the unmarked MB_EX
    // names.
    return text ? QCoreApplication::translate("ExceptionTexts", text) : QString();
}
