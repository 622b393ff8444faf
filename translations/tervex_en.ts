<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>IniFile</name>
    <message>
        <source>файл больше 1 МБ, это не файл настроек</source>
        <translation>the file is over 1 MB, it is not a settings file</translation>
    </message>
    <message>
        <source>файл не текстовый</source>
        <translation>the file is not text</translation>
    </message>
    <message>
        <source>файл с меткой UTF-8 не в кодировке UTF-8</source>
        <translation>the file has a UTF-8 mark but is not UTF-8</translation>
    </message>
    <message>
        <source>файл не в кодировке UTF-8 или Windows-1251</source>
        <translation>the file is neither UTF-8 nor Windows-1251</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: значение содержит перевод строки или другой управляющий символ</source>
        <translation>Could not save &quot;%1&quot;: the value holds a line break or another control character</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: файл настроек %2 не удаётся прочитать (%3); он оставлен без изменений</source>
        <translation>Could not save &quot;%1&quot;: the settings file %2 cannot be read (%3); it is left unchanged</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: в значении есть символы, которых нет в кодировке файла настроек (%2)</source>
        <translation>Could not save &quot;%1&quot;: the value has characters the settings file&apos;s encoding (%2) lacks</translation>
    </message>
    <message>
        <source>Не удалось сохранить «%1»: файл настроек %2 не записан (%3)</source>
        <translation>Could not save &quot;%1&quot;: the settings file %2 was not written (%3)</translation>
    </message>
</context>
<context>
    <name>LinkGroup</name>
    <message>
        <source>Связь</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Настройки порта</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>Паритет:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>Логический номер:</source>
        <translation>Logical number:</translation>
    </message>
    <message>
        <source>Поиск прибора</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>Найти прибор на линии: скорость, паритет и логический номер</source>
        <translation>Find the device on the line: baud rate, parity and logical number</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>        нет</source>
        <translation>        none</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Информация не корректна</source>
        <translation>Invalid data</translation>
    </message>
</context>
<context>
    <name>PollingGroup</name>
    <message>
        <source>Опрос</source>
        <translation>Polling</translation>
    </message>
    <message>
        <source>Авто опрос</source>
        <translation>Auto poll</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Период, мс</source>
        <translation>Period, ms</translation>
    </message>
    <message>
        <source>Время ответа:</source>
        <translation>Reply time:</translation>
    </message>
    <message>
        <source>Нет ответа</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>Ошибка CRC</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>Всего запросов:</source>
        <translation>Requests sent:</translation>
    </message>
    <message>
        <source>%1c %2mc</source>
        <translation>%1s %2ms</translation>
    </message>
    <message>
        <source>%1mc</source>
        <translation>%1ms</translation>
    </message>
    <message>
        <source>     Читать</source>
        <translation>     Read</translation>
    </message>
    <message>
        <source>     Стoп</source>
        <translation>     Stop</translation>
    </message>
</context>
<context>
    <name>PortSettings</name>
    <message>
        <source>Ошибка при чтении номера порта: COM %1</source>
        <translation>Error reading the port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибочный номер порта: COM %1</source>
        <translation>Invalid port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибка при чтении скорости порта: COM %1</source>
        <translation>Error reading the port baud rate: COM %1</translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: %1</source>
        <translation>Invalid port baud rate: %1</translation>
    </message>
    <message>
        <source>Ошибка при чтении паритета порта: COM %1</source>
        <translation>Error reading the port parity: COM %1</translation>
    </message>
    <message>
        <source>Ошибка в задании контроля четности порта: %1</source>
        <translation>Invalid port parity setting: %1</translation>
    </message>
    <message>
        <source>Ошибка при изменении внешнего вида</source>
        <translation>Could not change the skin</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>нечетный</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>четный</source>
        <translation>even</translation>
    </message>
    <message>
        <source>Логический номер должен <byte value="xd"/>находиться в пределах <byte value="xd"/>от 1 до 247 </source>
        <translation>The logical number must <byte value="xd"/>be in the range <byte value="xd"/>1 to 247 </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>   Прибор    </source>
        <translation>   Device    </translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Внешние устройства</source>
        <translation>External devices</translation>
    </message>
    <message>
        <source>Информационный канал</source>
        <translation>Information channel</translation>
    </message>
    <message>
        <source>Скины</source>
        <translation>Skins</translation>
    </message>
    <message>
        <source>Монитор обмена</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>Тренды</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Измеряемая информация</source>
        <translation>Measured values</translation>
    </message>
    <message>
        <source>Насторойка основных параметров</source>
        <translation>Main parameters</translation>
    </message>
    <message>
        <source>Настройка метрологии</source>
        <translation>Metrology calibration</translation>
    </message>
    <message>
        <source>Настройка токовых выходов</source>
        <translation>Current output calibration</translation>
    </message>
    <message>
        <source>Настройка времени</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Индикатор</source>
        <translation>Remote indicator</translation>
    </message>
    <message>
        <source>Токовый преобразователь</source>
        <translation>Current converter</translation>
    </message>
    <message>
        <source>Ошибка при изменении внешнего вида</source>
        <translation>Could not change the skin</translation>
    </message>
    <message>
        <source>Остановите опрос прибора</source>
        <translation>Stop polling the device first</translation>
    </message>
    <message>
        <source>Дождитесь окончания процедуры</source>
        <translation>Wait until the procedure has ended</translation>
    </message>
    <message>
        <source>Дождитесь окончания обмена с прибором</source>
        <translation>Wait until the exchange with the device has ended</translation>
    </message>
    <message>
        <source>Настройки прибора и файл</source>
        <translation>Device settings and file</translation>
    </message>
    <message>
        <source>Сохранить настройки прибора…</source>
        <translation>Save device settings…</translation>
    </message>
    <message>
        <source>Сравнить с файлом…</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>Записать из файла…</source>
        <translation>Write from file…</translation>
    </message>
</context>
<context>
    <name>TableText</name>
    <message>
        <source>Текст (*.txt);;Все файлы (*)</source>
        <translation>Text (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>TrafficMonitorWindow</name>
    <message>
        <source>пакета нет</source>
        <translation>no packet</translation>
    </message>
    <message>
        <source>пакет с неверной КС</source>
        <translation>packet with a bad checksum</translation>
    </message>
    <message>
        <source>пакет неполный (%1 байт)</source>
        <translation>incomplete packet (%1 bytes)</translation>
    </message>
    <message>
        <source>пакет, состояние: %1, U пред. %2, I пред. %3, версия %4</source>
        <translation>packet, status: %1, U limit %2, I limit %3, version %4</translation>
    </message>
    <message>
        <source>Монитор обмена</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Только ошибки</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>строк: %1 из %2</source>
        <translation>lines: %1 of %2</translation>
    </message>
    <message>
        <source>; пауза, новых: %1</source>
        <translation>; paused, new: %1</translation>
    </message>
    <message>
        <source>обмен</source>
        <translation>traffic</translation>
    </message>
    <message>
        <source>Сохранить журнал обмена</source>
        <translation>Save the traffic log</translation>
    </message>
</context>
</TS>
